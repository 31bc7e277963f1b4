"""A notes folder kept in sync between two machines by Syncthing: what a person at either
machine sees of the other's saves, edits and deletes, and that neither machine's copy of the
program keeps the other from starting. The machines are sync_pair's (syncpair.py): two real
Syncthing instances on loopback, each machine with its own display, home, host name, machine id
and boot id."""

import os
import re
import signal
import subprocess

import pytest

import pinlets_driver as ui

pytest_plugins = ["syncpair"]

# What may ever be created in a synced notes folder: the notes and the colour, Syncthing's
# marker, its conflict copies and its temporaries while it pulls, and a save's own temporary,
# which the save renames over its note at once. Nothing of the program's own state.
ALLOWED_NAMES = re.compile(r"Note([1-9]|10|12)\.TXT|Note([1-9]|10)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}\.TXT"
                           r"|\.stfolder|\.syncthing\..+\.tmp|\.Note([1-9]|10|12)\.TXT\.pinlets-save-[A-Za-z0-9]{6}")
CONFLICT_COPY = re.compile(r"Note3\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}\.TXT")

# The middle of note 2's Delete button, inside its window: 1320 twips from the left, 615 wide,
# 255 high, at 15 twips a pixel.
NOTE_2_DELETE = (108, 8)


def note_files(machine):
    """{name: bytes} of the note files Note1.TXT to Note10.TXT in MACHINE's notes folder."""
    return {name: (machine.notes / name).read_bytes()
            for name in sorted(os.listdir(machine.notes)) if re.fullmatch(r"Note([1-9]|10)\.TXT", name)}


def wait_listing(machine, expected, what):
    """Waits until the notes folder holds exactly EXPECTED: Syncthing may still be removing a
    temporary file of a pull it has already reported done."""
    ui.wait_for(lambda: sorted(os.listdir(machine.notes)) == expected, 10, what)


def stray(names):
    return sorted({name for name in names if not ALLOWED_NAMES.fullmatch(name)})


def kept_aside(machine):
    """True once MACHINE's program has kept something of its own: a file under the machine's
    state folder, or a name in its notes folder that is no note's."""
    return any(files for _, _, files in os.walk(machine.state_home)) or bool(stray(os.listdir(machine.notes)))


def put_notes(pair, files):
    """Writes FILES ({name: bytes}) on A and waits until B holds them too."""
    for name, data in files.items():
        (pair.a.notes / name).write_bytes(data)
    for name, data in files.items():
        pair.wait_synced(pair.a.notes / name, data)
    pair.wait_idle()


def start_both(pair, shown):
    """Starts the program on A and on B and waits until each shows the note windows SHOWN."""
    programs = []
    for machine in (pair.a, pair.b):
        proc = machine.start_pinlets()
        with machine:
            ui.wait_for(lambda p=proc: ui.shown_notes(p.pid) == shown, 5, f"{machine.name} to show {shown}")
        programs.append(proc)
    return programs


def type_into(machine, proc, slot, text):
    with machine:
        ui.click_into_note(slot, proc.pid)
        ui.type_text(text)


def save_all(machine, proc):
    with machine:
        ui.command(proc.main, "Save All")
        ui.wait_no_notes(proc.pid)


def window_picture(machine, slot, pid):
    """What note SLOT's window shows on MACHINE's screen (the part on the screen), once two
    looks in a row agree."""
    with machine:
        wid = ui.wait_window(f"Pinlet Note {slot}", 5, pid)
        x, y, w, h = ui.geometry(wid)
        left, top = max(x, 0), max(y, 0)
        right, bottom = min(x + w, 1280), min(y + h, 1024)
        last = [None]

        def settled():
            now = ui.screen_colours(left, top, right - left, bottom - top)
            same, last[0] = now == last[0], now
            return now if same else None
        return ui.wait_for(settled, 5, f"note {slot}'s window on {machine.name} to settle")


def test_the_bed_carries_files_both_ways(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    if pair.namespaces:
        for machine in (a, b):
            out = subprocess.run(machine.wrap(["sh", "-c", "hostname; cat /etc/machine-id /proc/sys/kernel/random/boot_id"]),
                                 capture_output=True, text=True, check=True).stdout.split()
            assert out == [machine.hostname, machine.machine_id, machine.boot_id], \
                f"{machine.name}'s programs run with its own host name, machine id and boot id"
    (a.notes / "Note5.TXT").write_bytes(b"written on A\r\n")
    pair.wait_synced(a.notes / "Note5.TXT", b"written on A\r\n")
    (b.notes / "Note6.TXT").write_bytes(b"written on B\r\n")
    pair.wait_synced(b.notes / "Note6.TXT", b"written on B\r\n")
    (a.notes / "Note5.TXT").unlink()
    pair.wait_synced(a.notes / "Note5.TXT", None)
    pair.wait_idle()
    for machine in (a, b):
        wait_listing(machine, [".stfolder", "Note6.TXT"], f"{machine.name}'s notes folder")
        assert note_files(machine) == {"Note6.TXT": b"written on B\r\n"}
        assert stray(machine.created()) == [], f"Syncthing made nothing else in {machine.name}'s notes folder"


def test_the_notes_folder_gets_nothing_of_the_programs_own(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note5.TXT": b"five\r\n", "Note6.TXT": b"six\r\n"})
    # Each machine in turn runs the program, types (which it keeps aside while unsaved),
    # saves and exits; what it keeps of its own must stay on the machine.
    for machine, slot, text in ((a, 5, b"five and typed\r\n"), (b, 6, b"six and typed\r\n")):
        proc = machine.start_pinlets()
        with machine:
            ui.wait_for(lambda p=proc: ui.shown_notes(p.pid) == ["Pinlet Note 5", "Pinlet Note 6"], 5,
                        f"{machine.name} to show both notes")
        type_into(machine, proc, slot, " and typed")
        ui.wait_for(lambda m=machine: kept_aside(m), 5, f"{machine.name} to keep the unsaved typing aside")
        save_all(machine, proc)
        pair.wait_synced(machine.notes / f"Note{slot}.TXT", text)
        with machine:
            assert ui.exit_with(proc.main, proc, "alt+n") == 0
    pair.wait_idle()
    for machine in (a, b):
        assert stray(machine.created()) == [], f"nothing of the program's own was ever made in {machine.name}'s notes folder"
        wait_listing(machine, [".stfolder", "Note12.TXT", "Note5.TXT", "Note6.TXT"],
                     f"{machine.name}'s notes folder to hold the notes, the colour and Syncthing's marker only")
        assert note_files(machine) == {"Note5.TXT": b"five and typed\r\n", "Note6.TXT": b"six and typed\r\n"}


@pytest.mark.parametrize("typed_on_b, note_1", [
    ("", b"one from A\r\n"),
    (" and B", b"one from A and B\r\n"),
], ids=["unedited", "typed-after"])
def test_a_save_on_a_shows_on_b(sync_pair, typed_on_b, note_1):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note1.TXT": b"one\r\n"})
    on_a, on_b = start_both(pair, ["Pinlet Note 1"])
    with b:
        ui.focus(on_b.main)  # no cursor blinks in B's note 1 while it is watched
    before = window_picture(b, 1, on_b.pid)

    type_into(a, on_a, 1, " from A")
    save_all(a, on_a)
    pair.wait_synced(a.notes / "Note1.TXT", b"one from A\r\n")
    with b:
        ui.wait_for(lambda: window_picture(b, 1, on_b.pid) != before, 5, "B's note 1 to show A's text")
        assert ui.shown_notes(on_b.pid) == ["Pinlet Note 1"], "B's note 1 stays open"
    if typed_on_b:
        type_into(b, on_b, 1, typed_on_b)
    save_all(b, on_b)
    pair.wait_idle()
    for machine in (a, b):
        assert note_files(machine) == {"Note1.TXT": note_1}, f"{machine.name}'s notes after B's Save All"


def test_an_edit_on_b_of_a_note_a_changed_keeps_both_texts(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note1.TXT": b"one\r\n"})
    on_a, on_b = start_both(pair, ["Pinlet Note 1"])
    type_into(b, on_b, 1, " from B")
    type_into(a, on_a, 1, " from A")
    save_all(a, on_a)
    pair.wait_synced(a.notes / "Note1.TXT", b"one from A\r\n")
    save_all(b, on_b)
    pair.wait_idle()
    for machine in (a, b):
        assert sorted(note_files(machine).values()) == [b"one from A\r\n", b"one from B\r\n"], \
            f"{machine.name}'s notes hold both texts, each once"


def test_a_simultaneous_edit_keeps_both_texts_in_notes(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note3.TXT": b"three\r\n"})
    on_a, on_b = start_both(pair, ["Pinlet Note 3"])
    pair.pause()
    for machine, proc, text in ((a, on_a, " from A"), (b, on_b, " from B")):
        type_into(machine, proc, 3, text)
    for machine, proc in ((a, on_a), (b, on_b)):
        save_all(machine, proc)
    for machine in (a, b):
        # "three from A\r\n" and "three from B\r\n" are 14 bytes each.
        ui.wait_for(lambda m=machine: m.indexed_size("Note3.TXT") == 14, 10, f"{machine.name}'s Syncthing to take in its own save")
    pair.resume()
    for machine in (a, b):
        ui.wait_for(lambda m=machine: [n for n in m.created() if CONFLICT_COPY.fullmatch(n)], 15,
                    f"Syncthing to make a conflict copy of note 3 on {machine.name}")
    for machine, proc in ((a, on_a), (b, on_b)):
        with machine:
            ui.wait_for(lambda p=proc: ui.shown_notes(p.pid), 10, f"{machine.name} to open the conflict copy as a note")
    save_all(a, on_a)
    pair.wait_idle()
    save_all(b, on_b)
    pair.wait_idle()
    for machine in (a, b):
        assert sorted(note_files(machine).values()) == [b"three from A\r\n", b"three from B\r\n"], \
            f"{machine.name}'s notes hold both texts, each once"
        assert [n for n in os.listdir(machine.notes) if "sync-conflict" in n] == [], \
            f"no conflict copy is left on {machine.name}"


def test_a_delete_on_a_stays_deleted(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note1.TXT": b"one\r\n", "Note2.TXT": b"two\r\n"})
    on_a, on_b = start_both(pair, ["Pinlet Note 1", "Pinlet Note 2"])
    with a:
        note_2 = ui.wait_window("Pinlet Note 2", 5, on_a.pid)
        ui.click_window(note_2, *NOTE_2_DELETE)
        ui.wait_window_gone(note_2, 5)
    pair.wait_synced(a.notes / "Note2.TXT", None)
    with b:
        ui.wait_for(lambda: ui.shown_notes(on_b.pid) == ["Pinlet Note 1"], 5, "B's note 2 to close")
    save_all(b, on_b)
    pair.wait_idle()
    for machine in (a, b):
        assert note_files(machine) == {"Note1.TXT": b"one\r\n"}, f"{machine.name} keeps note 1 and no note 2"


def test_a_kill_on_a_never_keeps_b_from_starting(sync_pair):
    pair, a, b = sync_pair, sync_pair.a, sync_pair.b
    put_notes(pair, {"Note1.TXT": b"one\r\n", "Note4.TXT": b"four\r\n"})
    on_a, on_b = start_both(pair, ["Pinlet Note 1", "Pinlet Note 4"])
    # A is killed with typing it keeps aside and never saved.
    type_into(a, on_a, 1, " unsaved on A")
    ui.wait_for(lambda: kept_aside(a), 5, "A to keep the unsaved typing aside")
    on_a.send_signal(signal.SIGKILL)
    on_a.wait(5)
    pair.wait_idle()
    with b:
        assert ui.exit_with(on_b.main, on_b, "alt+n") == 0, "B's first copy ends through Exit"
    pair.wait_idle()

    again = b.start_pinlets()
    with b:
        ui.wait_for(lambda: ui.shown_notes(again.pid) == ["Pinlet Note 1", "Pinlet Note 4"], 5, "B to show its notes")
    assert "does not answer" not in again.log.read_text(errors="replace"), "B's start handed over to no one"
    save_all(b, again)
    pair.wait_idle()
    for machine in (a, b):
        assert note_files(machine) == {"Note1.TXT": b"one\r\n", "Note4.TXT": b"four\r\n"}, \
            f"{machine.name}'s notes hold what was saved, and nothing of A's unsaved typing"
