"""Every change the program makes to the notes folder, and to the folders it makes for -f, is
synced into the folder that holds it before the program goes on: a note saved, restored,
deleted with its Delete button or with Delete All (moved to the trash, whose folders are synced
too), and a temporary file left by a crash, never come back or vanish after a power cut. The program runs under strace; durable_changes.py reads
the record, and its reading is checked first on literal strace lines."""

import re
import shutil
import subprocess

import pytest

import pinlets_driver as ui
from durable_changes import STRACE_CALLS, changes, unsynced_changes

RENAME = '100 renameat(AT_FDCWD</n>, ".Note1.TXT.pinlets-save-Ab12Cd", AT_FDCWD</n>, "Note1.TXT") = 0'
SYNC = "100 fsync(7</n>) = 0"
UNLINK = '100 unlink("/n/Note2.TXT") = 0'


@pytest.mark.parametrize("lines, reported", [
    pytest.param([RENAME, SYNC], [], id="a rename synced"),
    pytest.param([RENAME], [0], id="a rename never synced"),
    pytest.param([SYNC, RENAME], [1], id="a sync before the change"),
    pytest.param([RENAME, "100 fsync(8</n/Note1.TXT>) = 0"], [0], id="the file synced, not its folder"),
    pytest.param([RENAME, "100 fsync(7</m>) = 0"], [0], id="another folder synced"),
    pytest.param([RENAME, "100 fsync(7</n>) = -1 EIO (Input/output error)"], [0], id="a sync that failed"),
    pytest.param([RENAME, "100 fdatasync(7</n>) = 0"], [0], id="fdatasync is no fsync"),
    pytest.param([UNLINK, '100 unlink("/n/Note3.TXT") = 0', SYNC], [0], id="a second change before the sync"),
    pytest.param([UNLINK, SYNC, '100 unlink("/n/Note3.TXT") = 0', SYNC], [], id="two changes, each synced"),
    pytest.param(['100 unlink("/n/Note9.TXT") = -1 ENOENT (No such file or directory)'], [],
                 id="a removal that failed changes nothing"),
    pytest.param(['100 chdir("/n") = 0', '100 unlink("Note2.TXT") = 0', SYNC], [], id="a name in the working folder"),
    pytest.param(['100 chdir("/n") = 0', '100 unlink("Note2.TXT") = 0', "100 fsync(7</m>) = 0"], [1],
                 id="a name in the working folder, another folder synced"),
    pytest.param(['100 unlinkat(AT_FDCWD</m>, "../n/Note2.TXT", 0) = 0', SYNC], [],
                 id="a name from the working folder that strace names"),
    pytest.param(['100 unlink("/n/Note2.TXT") = 0', '101 unlink("/n/Note3.TXT") = 0', SYNC, "101 fsync(8</n>) = 0"],
                 [], id="two threads' changes, each thread synced before it went on"),
    pytest.param(['100 unlink("/n/Note2.TXT") = 0', '101 unlink("/n/Note3.TXT") = 0',
                  '100 unlink("/n/Note4.TXT") = 0', SYNC], [0], id="a thread's second change before any sync"),
    pytest.param(['100 unlinkat(5</n>, "Note2.TXT", 0 <unfinished ...>', "101 close(9</x>) = 0",
                  "100 <... unlinkat resumed>) = 0", "101 fsync(7</n>) = 0"], [],
                 id="a call another thread interrupted, synced by that thread"),
    pytest.param(['100 mkdir("/n/sub", 0700) = 0'], [0], id="a folder made, its parent never synced"),
    pytest.param(['100 mkdir("/n/sub", 0700) = 0', SYNC], [], id="a folder made and its parent synced"),
    pytest.param(['100 mkdirat(AT_FDCWD</n>, ".pinlets", 0700) = 0'], [], id="the old records' place is left out"),
    pytest.param(['100 unlink("/elsewhere/file") = 0'], [], id="a folder that is not watched"),
    pytest.param(['100 rename("/n/a", "/m/b") = 0', "100 fsync(7</m>) = 0"], [0],
                 id="a rename between folders, one of them synced"),
    pytest.param(['100 renameat2(AT_FDCWD</n>, "a", 6</m>, "b", RENAME_NOREPLACE) = 0', SYNC, "100 fsync(6</m>) = 0"],
                 [], id="a rename between folders, both synced"),
])
def test_unsynced_changes_reads_a_trace(lines, reported):
    found = unsynced_changes("\n".join(lines) + "\n", ["/n", "/m"])
    assert [line for line, _ in found] == [lines[i] for i in reported]


def strace_can_trace():
    return shutil.which("strace") and subprocess.run(
        ["strace", "-o", "/dev/null", "true"], stderr=subprocess.DEVNULL).returncode == 0


@pytest.fixture
def traced_program(launch, display, tmp_path):
    """start(folder, *args) starts the program under strace and waits for its control window;
    gives (process, control window id, record file). The process is strace's, which ends with
    the program's status."""
    if not strace_can_trace():
        pytest.skip("strace cannot trace a program here")
    runs = []

    def start(folder, *args):
        record = tmp_path / f"strace-{len(runs)}.log"
        proc = launch(folder, *args, wrapper=[*STRACE_CALLS, "-o", str(record)])
        runs.append(proc)

        def shown():
            assert proc.poll() is None, f"the program ended with {proc.returncode} before showing its window"
            return ui.window_id(ui.CONTROL_TITLE)
        return proc, ui.wait_for(shown, 30, f'the control window "{ui.CONTROL_TITLE}"'), record
    return start


# Under strace every call of the program is slow, the more so when the machine is busy, so the
# waits for what it does are long; each ends as soon as the thing waited for is there.
STRACED_WAIT = 20

# The middle of note 2's Delete button, in the window's pixels: the button stands 1320 twips
# from the window's left edge and is 615 by 255 twips; 15 twips make a pixel at 96 dpi.
NOTE2_DELETE_BUTTON = (108, 8)


def test_each_change_in_a_new_notes_folder_is_synced(traced_program, tmp_path):
    made, folder = tmp_path / "made", tmp_path / "made" / "sub"
    proc, main, record = traced_program(tmp_path, "-f", "made/sub")
    for slot in (1, 2, 3):
        ui.command(main, "New")
        ui.wait_window(f"Pinlet Note {slot}")
        ui.click_into_note(slot)
        ui.type_text(f"note {slot}")
    ui.command(main, "Save All")
    ui.wait_no_notes(timeout=STRACED_WAIT)
    assert sorted(p.name for p in folder.glob("Note?.TXT")) == ["Note1.TXT", "Note2.TXT", "Note3.TXT"]

    ui.command(main, "Restore")
    ui.wait_for(lambda: ui.shown_notes() == ["Pinlet Note 1", "Pinlet Note 2", "Pinlet Note 3"], STRACED_WAIT,
                "Restore to show the three notes")
    note2 = ui.window_id("Pinlet Note 2")
    ui.click_window(note2, *NOTE2_DELETE_BUTTON)
    ui.wait_window_gone(note2, STRACED_WAIT)
    ui.wait_for(lambda: not (folder / "Note2.TXT").exists(), STRACED_WAIT, "the Delete button to remove Note2.TXT")
    ui.command(main, "Delete All")
    ui.wait_no_notes(timeout=STRACED_WAIT)
    # The windows close as Delete All goes through the slots, each before its file moves.
    ui.wait_for(lambda: not list(folder.glob("Note?.TXT")), STRACED_WAIT, "Delete All to remove notes 1 and 3")
    assert ui.exit_with(main, proc, "alt+y") == 0, "Exit ends the program with status 0"

    trace = record.read_text(errors="replace")
    seen = {(c.kind, c.path) for c in changes(trace)}
    # A deleted note is renamed into the home trash, which the first Delete makes.
    share = tmp_path / "home" / ".local" / "share"
    trash = share / "Trash"
    wanted = {("mkdir", f"{made}"), ("mkdir", f"{folder}"),
              ("rename", f"{folder}/Note1.TXT"), ("rename", f"{folder}/Note2.TXT"), ("rename", f"{folder}/Note3.TXT"),
              ("mkdir", f"{trash}"), ("mkdir", f"{trash}/files"), ("mkdir", f"{trash}/info"),
              ("rename", f"{trash}/files/Note1.TXT"), ("rename", f"{trash}/files/Note2.TXT"),
              ("rename", f"{trash}/files/Note3.TXT")}
    assert wanted <= seen, f"the record lacks {sorted(wanted - seen)}"
    assert unsynced_changes(trace, [tmp_path, made, folder, share.parent, share, trash, trash / "files",
                                    trash / "info"]) == []
    # Each note's information file is on disk before the note leaves the notes folder, so that
    # the trash never holds a note whose place it cannot name.
    lines = trace.splitlines()
    for slot in (1, 2, 3):
        name = re.escape(f"Note{slot}.TXT")
        synced = [i for i, line in enumerate(lines)
                  if re.search(rf"fsync\(\d+<{re.escape(str(trash))}/info/{name}\.trashinfo>\) = 0", line)]
        moved = [i for i, line in enumerate(lines)
                 if re.search(rf'renameat2\(.*"{name}", \d+<{re.escape(str(trash))}/files>, "{name}", RENAME_NOREPLACE\) = 0',
                              line)]
        assert synced and moved, f"the record lacks the sync of note {slot}'s information file or its move"
        assert synced[0] < moved[0], f"note {slot} left the notes folder before its information file was synced"


def test_a_leftover_removed_at_start_is_synced(traced_program, notes):
    # One leftover: removing several, the program syncs the folder once, after the last.
    leftover = notes / ".Note4.TXT.pinlets-save-Xy12Zw"
    leftover.write_bytes(b"half a save\r\n")
    (notes / "Note4.TXT").write_bytes(b"four\r\n")
    proc, main, record = traced_program(notes)
    assert not leftover.exists(), "the leftover of a save cut short goes at start"
    assert ui.exit_with(main, proc, "alt+y") == 0, "Exit ends the program with status 0"
    assert (notes / "Note4.TXT").read_bytes() == b"four\r\n"

    trace = record.read_text(errors="replace")
    assert ("unlink", str(leftover)) in {(c.kind, c.path) for c in changes(trace)}
    assert unsynced_changes(trace, [notes]) == []
