"""The program's own state lives in the user's own places, never in the notes folder: its
recovery records are in $XDG_STATE_HOME/pinlets/<machine>/<device>-<inode>/ (by default under
~/.local/state), which nobody else can redirect; records an earlier version left in the notes
folder's hidden ".pinlets" are taken over once; and a record that finds no free note file
waits, under a name of its own, for a later start."""

import hashlib
import os
import pwd
import re
import stat
import subprocess

import pytest

import pinlets_driver as ui

OTHER = "pinlets-other"


def record_bytes(slot, base, note_bytes):
    """A recovery record as the program writes one, composed by hand: the header lines, a blank
    line, the note's bytes."""
    return (b"Pinlets recovery record\nslot %d\nbased-on %s\nlength %d\nsha256 %s\n\n"
            % (slot, base, len(note_bytes), hashlib.sha256(note_bytes).hexdigest().encode()) + note_bytes)


def base_of(note_bytes):
    return hashlib.sha256(note_bytes).hexdigest().encode()


def record_holds(path, text):
    return path.is_file() and not path.is_symlink() and text in path.read_bytes()


def tree(top):
    """Everything under TOP as lstat sees it, links never followed: kind, owner, mode, and the
    bytes of a file or the target of a link."""
    found = {}
    for folder, folders, files in os.walk(top):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                what = os.readlink(path)
            elif stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    what = f.read()
            else:
                what = None
            found[os.path.relpath(path, top)] = (stat.S_IFMT(info.st_mode), info.st_uid, stat.S_IMODE(info.st_mode), what)
    return found


def file_state(path):
    info = os.lstat(path)
    return path.read_bytes(), info.st_uid, stat.S_IMODE(info.st_mode), info.st_mtime_ns


def test_a_link_in_the_records_place_is_replaced_not_written_through(notes, start_program, tmp_path):
    mine = tmp_path / "home" / "mine.txt"
    mine.write_bytes(b"my own file\n")
    mine.chmod(0o600)
    before = file_state(mine)
    record = ui.record_path(notes, 1)
    record.parent.mkdir(mode=0o700, parents=True)
    record.symlink_to(mine)

    proc = start_program(notes)
    ui.command(proc.main, "New")
    ui.wait_note_for_typing(1)
    ui.type_text("typed into note one")
    ui.wait_for(lambda: record_holds(record, b"typed into note one\r\n"), 5, "note 1's record in the link's place")
    assert file_state(mine) == before, "the file the link pointed to is byte for byte as it was"
    assert ui.exit_with(proc.main, proc, "alt+y") == 0
    assert (notes / "Note1.TXT").read_bytes() == b"typed into note one\r\n"
    assert file_state(mine) == before, "and stays so after the save"


def test_records_an_earlier_version_left_in_the_notes_folder_are_taken_over(notes, start_program):
    (notes / "Note2.TXT").write_bytes(b"old two\r\n")
    old = notes / ".pinlets" / "recovery"
    old.mkdir(mode=0o700, parents=True)
    (notes / ".pinlets").chmod(0o700)
    (old / "Note2.rec").write_bytes(record_bytes(2, base_of(b"old two\r\n"), b"old two typed\r\n"))
    (old / ".Note2.rec.pinlets-save-Ab12Cd").write_bytes(b"Pinlets recovery rec")
    (notes / ".pinlets" / "instance.lock").write_bytes(b"4242\n")

    proc = start_program(notes)
    ui.wait_window("Pinlet Note 2", 5)
    assert (notes / "Note2.TXT").read_bytes() == b"old two typed\r\n", "the old record's text is in Note2.TXT"
    assert not (notes / ".pinlets").exists(), "the old hidden folder is gone"
    assert ui.record_files(notes) == [], "and no record is left in the new place"
    # The window took the recovered text: typing goes on from it.
    ui.click_into_note(2)
    ui.type_text("!")
    assert ui.exit_with(proc.main, proc, "alt+y") == 0
    assert (notes / "Note2.TXT").read_bytes() == b"old two typed!\r\n", "note 2 showed the recovered text"
    assert ui.folder_entries(notes) == ["Note12.TXT", "Note2.TXT"], "nothing else is in the notes folder"


@pytest.fixture
def other_user():
    """A second user of the machine, made once if it is missing; only root can act as one."""
    if os.geteuid() != 0:
        pytest.skip("only root can act as a second user")
    try:
        pwd.getpwnam(OTHER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", OTHER], check=True)
    user = pwd.getpwnam(OTHER)
    return user.pw_uid, user.pw_gid


def test_another_users_old_folder_in_a_shared_notes_folder_is_never_written_through(
        notes, start_program, other_user, tmp_path):
    uid, gid = other_user
    notes.chmod(0o1777)
    ui.let_others_through(notes)
    private = tmp_path / "home" / "private.txt"
    private.write_bytes(b"the victim's own words\n")
    private.chmod(0o600)
    before = file_state(private)

    def as_other(*command):
        subprocess.run(["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", *command], check=True)
    as_other("mkdir", "-m", "0777", str(notes / ".pinlets"))
    as_other("mkdir", "-m", "0777", str(notes / ".pinlets" / "recovery"))
    as_other("ln", "-s", str(private), str(notes / ".pinlets" / "recovery" / "Note1.rec"))
    planted = tree(notes / ".pinlets")
    assert os.lstat(notes / ".pinlets").st_uid == uid

    proc = start_program(notes)
    ui.command(proc.main, "New")
    ui.wait_note_for_typing(1)
    ui.type_text("typed by the victim")
    ui.wait_for(lambda: record_holds(ui.record_path(notes, 1), b"typed by the victim\r\n"), 5,
                "note 1's record in the user's own records folder")
    assert file_state(private) == before, "the victim's private file is byte for byte as it was"
    assert tree(notes / ".pinlets") == planted, "the other user's .pinlets is as they left it"
    assert os.lstat(notes / ".pinlets").st_uid == uid
    assert ui.exit_with(proc.main, proc, "alt+y") == 0
    assert file_state(private) == before
    assert tree(notes / ".pinlets") == planted


def test_a_record_with_no_free_note_file_is_kept_until_a_slot_is_free(notes, start_program):
    for slot in range(1, 11):
        (notes / f"Note{slot}.TXT").write_bytes(b"note %d\r\n" % slot)
    records = ui.records_folder(notes)
    records.mkdir(mode=0o700, parents=True)
    waiting = record_bytes(3, base_of(b"note 3 before\r\n"), b"typed before the crash\r\n")
    (records / "Note3.rec").write_bytes(waiting)

    proc = start_program(notes)
    ui.wait_window("Pinlet Note 3", 5)
    kept = [n for n in ui.record_files(notes) if re.fullmatch(r"kept-Note3-[0-9-]+-[a-z0-9]{6}\.rec", n)]
    assert ui.record_files(notes) == kept and len(kept) == 1, "the record is kept under a name of its own"
    kept = records / kept[0]
    assert kept.read_bytes() == waiting, "byte for byte"
    log = proc.log.read_text(errors="replace")
    assert re.search(r"Pinlet 3 could not be put into any note file.*kept in " + re.escape(str(kept)), log), \
        "start-up says where the text is kept"

    ui.click_into_note(3)
    ui.type_text(" more")
    ui.wait_for(lambda: record_holds(records / "Note3.rec", b"note 3 more\r\n"), 5, "note 3's new record")
    assert kept.read_bytes() == waiting, "typing into note 3 leaves the kept record as it was"
    assert ui.exit_with(proc.main, proc, "alt+y") == 0
    assert (notes / "Note3.TXT").read_bytes() == b"note 3 more\r\n"
    assert ui.record_files(notes) == [kept.name], "only the kept record is left"

    (notes / "Note7.TXT").unlink()
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 7", 5)
    assert (notes / "Note7.TXT").read_bytes() == b"typed before the crash\r\n", "the kept text took the freed slot"
    assert ui.record_files(notes) == [], "and its record is gone"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0
