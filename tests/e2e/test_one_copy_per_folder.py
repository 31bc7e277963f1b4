"""One copy of the program per notes folder: a second start in a folder where a copy runs opens
no window, touches no file and ends at once with status 0, after bringing the running copy's
control window forward, whether it was hidden through the tray or minimised. A copy killed with
-9 keeps nobody out; copies in different folders run side by side; a folder that cannot hold
the lock still runs the program."""

import hashlib
import os
import shlex
import signal
import subprocess

import pytest
from Xlib import X

import pinlets_driver as ui


def folder_state(folder):
    """Every file under FOLDER with its size, mode, time and checksum."""
    state = []
    for top, dirs, files in os.walk(folder):
        for name in [".", *dirs, *files]:
            path = os.path.join(top, name)
            info = os.lstat(path)
            digest = hashlib.md5(open(path, "rb").read()).hexdigest() if name in files else ""
            state.append((os.path.relpath(path, folder), info.st_size, info.st_mode, info.st_mtime_ns, digest))
    return sorted(state)


def mapped_windows():
    """The number of mapped top-level windows of every program on the display."""
    with ui.x_connection() as d:
        return sum(w.get_attributes().map_state == X.IsViewable for w in d.screen().root.query_tree().children)


def start_again_in(folder, pinlets_path, tmp_path, env=None):
    """Starts the program in FOLDER as a person would from a terminal and waits (at most 10 s)
    for it to end; gives its exit status."""
    with open(tmp_path / "again.log", "ab") as log:
        try:
            return subprocess.run([pinlets_path], cwd=os.fsencode(folder), stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, timeout=10, env=env).returncode
        except subprocess.TimeoutExpired:
            return "still running after 10 s"


def note_titles(pid):
    return [t for t in ui.titles(pid) if t.startswith("Pinlet ")]


def test_a_second_start_hands_over_to_the_running_copy(notes, tray, start_program, pinlets_path, tmp_path):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    first = start_program(notes)
    main = first.main
    ui.command(main, "New")
    ui.wait_window("Pinlet Note 1")
    ui.click_into_note(1)
    ui.type_text("typed in the first copy")
    # The first copy keeps what was typed in a recovery record; let that settle before the
    # files are compared, so only the second start could change them.
    record = ui.record_path(notes, 1)
    ui.wait_for(lambda: record.exists() and b"typed in the first copy" in record.read_bytes(), 5,
                "the first copy to record the typing")

    # Hidden through the tray, then a second start.
    icon = ui.wait_for(lambda: ui.tray_icon_id(first.pid), 10, "the first copy's icon in the tray")
    ui.click_centre(icon)
    ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE) is None, 5, "a click on the icon to hide the control window")
    windows_before = mapped_windows()
    files_before = folder_state(notes)
    assert start_again_in(notes, pinlets_path, tmp_path) == 0, "a second start in the same folder ends at once with 0"
    assert ui.wait_window(ui.CONTROL_TITLE, 5) == main, "the first copy's control window is shown again"
    ui.wait_for(lambda: ui.focused_window() == main, 5, "the control window to take the keyboard")
    assert mapped_windows() == windows_before + 1, "no other window came: only the control window is back"
    assert not ui.windows(ui.BOX_TITLE), "no question was asked"
    assert folder_state(notes) == files_before, "the second start touched no file"
    assert ui.shown_notes(first.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "the first copy keeps its notes"

    # Shown already: a second start changes nothing a person can see, and the edits stay the
    # first copy's to save.
    windows_before = mapped_windows()
    assert start_again_in(notes, pinlets_path, tmp_path) == 0, "a second start while the window is shown ends with 0"
    assert mapped_windows() == windows_before, "the window count is unchanged"
    # It never opens the display at all: with none to open, it still hands over and ends with 0.
    no_display = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    assert start_again_in(notes, pinlets_path, tmp_path, env=no_display) == 0, "a second start needs no display"
    ui.command(main, "Save All")
    ui.wait_no_notes(first.pid)
    assert (notes / "Note1.TXT").read_bytes() == b"typed in the first copy\r\n", \
        "the first copy's Save All keeps what was typed"
    assert (notes / "Note2.TXT").read_bytes() == b"two\r\n", "and the note it restored"

    # kill -9 leaves the lock behind; the next start takes it over and starts as usual.
    first.send_signal(signal.SIGKILL)
    first.wait(5)
    lock = notes / ".pinlets" / "instance.lock"
    assert lock.exists(), "the killed copy left its lock"
    proc = start_program(notes)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "a start after kill -9 shows the notes saved before"
    assert lock.read_text().splitlines()[0] == str(proc.pid), "the new copy holds the folder"
    windows_before = mapped_windows()
    assert start_again_in(notes, pinlets_path, tmp_path) == 0, "a second start hands over to the new copy"
    assert mapped_windows() == windows_before, "and opens no window"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0, "the copy after the crash ends through Exit"
    assert not lock.exists(), "Exit gives the folder back"


def test_copies_in_two_folders_run_side_by_side(tmp_path, display, launch, pinlets_path):
    alpha = tmp_path / "alpha"
    beta = tmp_path / os.fsdecode(b"beta-\xff\xfe")  # a name of bytes that are no text
    alpha.mkdir()
    beta.mkdir()
    (alpha / "Note1.TXT").write_bytes(b"alpha\r\n")
    (beta / "Note3.TXT").write_bytes(b"beta\r\n")
    first, second = launch(alpha), launch(beta)
    ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE, first.pid), 15, "the first folder's control window")
    ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE, second.pid), 15, "the second folder's control window")
    assert note_titles(first.pid) == ["Pinlet Note 1"], "the first shows its own note"
    assert note_titles(second.pid) == ["Pinlet Note 3"], "the second shows its own note"
    assert (beta / ".pinlets" / "instance.lock").exists(), "the oddly named folder holds its lock"
    windows_before = mapped_windows()
    assert start_again_in(beta, pinlets_path, tmp_path) == 0, "a second start in the oddly named folder hands over"
    assert mapped_windows() == windows_before, "and opens no window"
    assert first.poll() is None and second.poll() is None, "both copies still run"


def test_two_starts_at_the_same_moment(tmp_path, display, launch):
    # As a double click on a launcher makes them: one copy runs, the other hands over to it,
    # even while that copy is still starting, and ends with 0.
    twins = tmp_path / "twins"
    twins.mkdir()
    (twins / "Note6.TXT").write_bytes(b"twin\r\n")
    a, b = launch(twins), launch(twins)
    ui.wait_for(lambda: a.poll() is not None or b.poll() is not None, 10, "one of two simultaneous starts to end")
    running, ended = (a, b) if a.poll() is None else (b, a)
    assert ended.wait(5) == 0, "it ends with status 0"
    ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE, running.pid), 15, "the other's control window")
    assert [t for t in ui.titles() if t.startswith("Pinlet Note ")] == ["Pinlet Note 6"], "and the folder's note, once"
    with pytest.raises(subprocess.TimeoutExpired):
        running.wait(0.5)  # it keeps running


def test_a_folder_that_cannot_hold_the_lock_still_runs_the_program(tmp_path, start_program):
    readonly = tmp_path / "readonly"
    readonly.mkdir()
    root = os.geteuid() == 0
    if root and subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                               stderr=subprocess.DEVNULL).returncode == 0:
        # Root may write anywhere: for root the folder is a read-only mount of a private mount
        # namespace of the program's own.
        folder = shlex.quote(str(readonly))
        script = (f"set -e; mount -t tmpfs tmpfs {folder}; printf 'read only\\r\\n' >{folder}/Note4.TXT; "
                  f'mount -o remount,ro {folder}; cd {folder}; exec "$0"')
        wrapper = ["unshare", "--mount", "--propagation", "private", "sh", "-c", script]
    elif not root:
        (readonly / "Note4.TXT").write_bytes(b"read only\r\n")
        readonly.chmod(0o555)
        wrapper = []
    else:
        pytest.skip("no read-only folder can be made here (root without mount namespaces)")
    try:
        proc = start_program(readonly, wrapper=wrapper)
        assert ui.shown_notes(proc.pid) == ["Pinlet Note 4"], "a read-only folder runs the program with its notes"
    finally:
        readonly.chmod(0o755)


def test_a_second_start_brings_back_a_minimised_window(notes, start_program, request, pinlets_path, tmp_path):
    proc = start_program(notes)
    main = proc.main
    request.getfixturevalue("openbox")

    def state():
        value = ui.window_property(main, "WM_STATE")
        return value[0] if value else None
    ui.wait_for(lambda: state() == 1, 10, "openbox to manage the control window")
    subprocess.run(["xdotool", "windowminimize", str(main)], check=True)
    ui.wait_for(lambda: state() == 3, 5, "the control window to be minimised")
    assert start_again_in(notes, pinlets_path, tmp_path) == 0, "a second start while it is minimised ends with 0"
    ui.wait_for(lambda: state() == 1, 5, "the control window to be no longer minimised")

    def active():
        with ui.x_connection() as d:
            prop = d.screen().root.get_full_property(d.intern_atom("_NET_ACTIVE_WINDOW"), 0)
            return prop is not None and prop.value[0] == main
    ui.wait_for(active, 5, "the control window to be the active window")
    ui.wait_for(lambda: ui.viewable(main), 5, "the control window to be viewable")
