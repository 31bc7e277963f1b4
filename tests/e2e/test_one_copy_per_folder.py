"""One copy of the program per notes folder: a second start in a folder where a copy runs opens
no window, touches no file and ends at once with status 0, after bringing the running copy's
control window forward, whether it was hidden through the tray or minimised, whatever TMPDIR
says. A copy killed with -9 keeps nobody out, and so does a lock brought in the folder from
another machine; copies in different folders run side by side; a folder that cannot hold the
lock still runs the program. Another user in the same folder runs a copy of its own and never
speaks to this user's."""

import fcntl
import hashlib
import os
import pwd
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest
from Xlib import X

import pinlets_driver as ui


@pytest.fixture(autouse=True)
def short_runtime_folder(monkeypatch):
    """The runtime folder holds the hand-over socket, whose path has room for 107 bytes only:
    a folder of its own in /tmp, whatever the depth of the test's folder."""
    run = tempfile.mkdtemp(prefix="pinlets-run-", dir="/tmp")
    monkeypatch.setenv("XDG_RUNTIME_DIR", run)
    yield run
    shutil.rmtree(run, ignore_errors=True)


def lock_is_held(notes):
    """Whether a copy holds the notes folder NOTES: its lock cannot be taken now."""
    try:
        with open(ui.lock_path(notes), "rb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        return True
    except FileNotFoundError:
        return False
    return False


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

    # kill -9 leaves the lock's file and its socket behind, and holds nothing: the next start
    # takes the folder and starts as usual.
    assert lock_is_held(notes), "the first copy holds the folder"
    first.send_signal(signal.SIGKILL)
    first.wait(5)
    assert os.path.exists(ui.lock_path(notes)) and os.path.exists(ui.channel_path(notes)), \
        "the killed copy left its lock's file and its socket"
    assert not lock_is_held(notes), "the killed copy holds nothing"
    proc = start_program(notes)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "a start after kill -9 shows the notes saved before"
    assert lock_is_held(notes), "the new copy holds the folder"
    windows_before = mapped_windows()
    assert start_again_in(notes, pinlets_path, tmp_path) == 0, "a second start hands over to the new copy"
    assert mapped_windows() == windows_before, "and opens no window"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0, "the copy after the crash ends through Exit"
    assert not lock_is_held(notes), "Exit gives the folder back"
    assert not os.path.exists(ui.channel_path(notes)), "and takes its socket away"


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
    assert lock_is_held(alpha) and lock_is_held(beta), "each copy holds its own folder"
    assert not (beta / ".pinlets").exists(), "and keeps nothing of its own in the notes folder"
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


def test_a_lock_brought_from_another_machine_keeps_nobody_out(notes, start_program):
    # A folder synced or restored from another machine, with the lock an older Pinlets kept in it.
    (notes / ".pinlets").mkdir()
    (notes / ".pinlets" / "instance.lock").write_bytes(b"12345\nother-host\n")
    (notes / "Note1.TXT").write_bytes(b"from the other machine\r\n")
    proc = start_program(notes)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1"], "the program starts at once with the folder's notes"
    assert lock_is_held(notes), "and holds the folder"
    assert b"does not answer" not in proc.log.read_bytes(), "it never took the old lock for a running copy"


@pytest.mark.parametrize("second_tmpdir", ["another folder", "unset"])
def test_a_second_start_with_another_tmpdir_hands_over(second_tmpdir, notes, tray, start_program, pinlets_path,
                                                       tmp_path):
    (tmp_path / "tmp-first").mkdir()
    (tmp_path / "tmp-second").mkdir()
    first = start_program(notes, env={"TMPDIR": str(tmp_path / "tmp-first")})
    icon = ui.wait_for(lambda: ui.tray_icon_id(first.pid), 10, "the first copy's icon in the tray")
    ui.click_centre(icon)
    ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE) is None, 5, "a click on the icon to hide the control window")
    env = {k: v for k, v in os.environ.items() if k != "TMPDIR"}
    if second_tmpdir == "another folder":
        env["TMPDIR"] = str(tmp_path / "tmp-second")
    assert start_again_in(notes, pinlets_path, tmp_path, env=env) == 0, "the second start hands over and ends with 0"
    assert ui.wait_window(ui.CONTROL_TITLE, 5) == first.main, "the running copy's control window comes forward"
    assert ui.window_id(ui.CONTROL_TITLE, first.pid) == first.main and first.poll() is None


OTHER_USER = "pinlets-other"


@pytest.fixture
def other_user():
    """A second user of the machine (made once, as a system user without a home): its uid and gid."""
    if os.geteuid() != 0:
        pytest.skip("only root can run the program as a second user")
    if shutil.which("setpriv") is None:
        pytest.skip("setpriv is missing")
    try:
        entry = pwd.getpwnam(OTHER_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", OTHER_USER], check=True)
        entry = pwd.getpwnam(OTHER_USER)
    return entry.pw_uid, entry.pw_gid


def as_other_user(gid):
    return ["setpriv", f"--reuid={OTHER_USER}", f"--regid={gid}", "--clear-groups"]


def own_folder_of(uid, gid, path):
    path.mkdir(mode=0o700)
    os.chown(path, uid, gid)
    return path


@pytest.mark.parametrize("their_runtime", ["their own", "the first user's"])
def test_another_user_in_the_same_folder_runs_a_copy_of_its_own(their_runtime, other_user, tmp_path, notes,
                                                                start_program, pinlets_path):
    uid, gid = other_user
    notes.chmod(0o1777)
    (notes / "Note1.TXT").write_bytes(b"shared\r\n")
    ui.let_others_through(tmp_path)
    mine = start_program(notes)
    home = own_folder_of(uid, gid, tmp_path / "other-home")
    run = Path(tempfile.mkdtemp(prefix="pinlets-other-", dir="/tmp"))
    try:
        os.chown(run, uid, gid)
        runtime = str(run) if their_runtime == "their own" else os.environ["XDG_RUNTIME_DIR"]
        theirs = start_program(notes, wrapper=as_other_user(gid), env={"HOME": str(home), "XDG_RUNTIME_DIR": runtime})
        assert theirs.main != mine.main, "the other user's start shows a control window of its own"
        assert ui.shown_notes(theirs.pid) == ["Pinlet Note 1"], "with the folder's notes"
        assert os.stat(f"/proc/{theirs.pid}").st_uid == uid, "and runs as that user"
        # The first user's next start still reaches the first user's copy, and only that.
        windows_before = mapped_windows()
        assert start_again_in(notes, pinlets_path, tmp_path) == 0, "the first user's second start hands over"
        assert mapped_windows() == windows_before, "and opens no window"
        assert mine.poll() is None and theirs.poll() is None, "both copies still run"
    finally:
        shutil.rmtree(run, ignore_errors=True)


# Run as the other user: listens on the socket at argv[1] in a folder of its own at argv[2],
# writes "ready" to argv[3] and then a line for every connection to it.
PLANTED_LISTENER = """
import os, socket, sys
os.mkdir(sys.argv[2], 0o755)
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(8)
with open(sys.argv[3], "a") as log:
    log.write("ready\\n")
    log.flush()
    while True:
        connection, _ = server.accept()
        log.write("connection\\n")
        log.flush()
        connection.close()
"""


def test_a_socket_planted_by_another_user_in_the_fallback_place(other_user, tmp_path, notes, launch, display):
    uid, gid = other_user
    if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                      stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("no private mount namespace can be made here")
    if os.path.realpath(notes).startswith("/tmp/"):
        pytest.skip("the notes folder lies in /tmp, which the test replaces")
    (notes / "Note1.TXT").write_bytes(b"mine\r\n")
    ui.let_others_through(tmp_path)
    log_folder = own_folder_of(uid, gid, tmp_path / "planted")
    log = log_folder / "listener.log"
    x11 = tmp_path / "x11"
    x11.mkdir()
    info = os.stat(notes)
    # The fallback place of this user's runtime folder, taken first by the other user, in a /tmp
    # of this start's own, so no other test's start meets it.
    fallback = f"/tmp/pinlets-{os.geteuid()}"
    socket_path = f"{fallback}/{info.st_dev}-{info.st_ino}.socket"
    listener = " ".join(shlex.quote(a) for a in [*as_other_user(gid), sys.executable, "-c", PLANTED_LISTENER,
                                                   socket_path, fallback, str(log)])
    script = (f"set -e; mount --bind /tmp/.X11-unix {shlex.quote(str(x11))}; "
              "mount -t tmpfs -o mode=1777 tmpfs /tmp; mkdir /tmp/.X11-unix; "
              f"mount --bind {shlex.quote(str(x11))} /tmp/.X11-unix; "
              "if [ -d /run/user ]; then mount -t tmpfs tmpfs /run/user; fi; "
              f"{listener} & echo $! > {shlex.quote(str(tmp_path / 'listener.pid'))}; "
              f"for i in $(seq 200); do grep -q ready {shlex.quote(str(log))} 2>/dev/null && break; sleep 0.05; done; "
              f"grep -q ready {shlex.quote(str(log))}; "
              'unset XDG_RUNTIME_DIR; exec "$0"')
    proc = launch(notes, wrapper=["unshare", "--mount", "--propagation", "private", "sh", "-c", script])
    try:
        def shown():
            assert proc.poll() is None, f"the program ended with {proc.returncode} before showing its window"
            return ui.window_id(ui.CONTROL_TITLE, proc.pid)
        ui.wait_for(shown, 20, "the control window of the start whose runtime place another user took")
        assert ui.shown_notes(proc.pid) == ["Pinlet Note 1"], "the start still shows the notes"
        said = proc.log.read_text(errors="replace")
        assert (f"Pinlets: a second copy of Pinlets cannot be kept out of this notes folder, because {fallback} "
                "belongs to another user.\n") in said, "the start says why a second copy cannot be kept out"
        assert said.count("cannot be kept out") == 1, "once"
        assert log.read_text() == "ready\n", "the other user's socket was never connected to"
    finally:
        pid_file = tmp_path / "listener.pid"
        if pid_file.exists():
            os.kill(int(pid_file.read_text()), signal.SIGKILL)
