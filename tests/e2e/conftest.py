"""Fixtures of the end-to-end tests, which drive the built program from outside on a private X
display. Run: /usr/bin/python3 -B -m pytest -p no:cacheprovider --pinlets=BUILD/pinlets FILE.py

  pinlets_path    the built program (--pinlets PATH or $PINLETS)
  faultshim_path  the LD_PRELOAD library that makes chosen file calls fail (--faultshim PATH)
  boxprobe_path   the LD_PRELOAD library that records what message boxes say (--boxprobe PATH)
  e2e_env         (automatic) private HOME and runtime folder, C.UTF-8, no session bus, no printer;
                  .run is XDG_RUNTIME_DIR, .sockets the short folder for the servers' sockets
  start_display   start_display(size) starts another private Xvfb, points DISPLAY at it, gives its process
  display         a private Xvfb, 1280x1024, 96 dpi, DISPLAY pointing at it; gives its process
  notes           an empty notes folder, tmp_path / "notes"
  launch          launch(folder, *args, wrapper=[...], env={...}) starts the program there; gives its process
  start_program   launch, then wait for its control window; the process's .main is that window's id
  spawn           spawn(*command) starts a helper, its output in tmp_path; gives its process
  boxes           records message boxes: boxes.env for the program, boxes.next() the next box's lines
  tray            trayer as the notification area, owning _NET_SYSTEM_TRAY_S0; gives its process
  openbox         openbox managing the display; gives its process
  cups            a private cupsd with one default PDF queue: .queue, .pdf_dir, .backend, .process,
                  .stop(), .start(), .pdfs(), .wait_pdfs(count) (private_cups.py, shared with bench/)
  hung_print_service  a print service that accepts and never answers; .connections counts them

Every process a fixture starts is stopped by that fixture's finalizer, and only those. A run in
which every test was skipped exits with 77, which CTest reports as a skip.
"""

import os
import shutil
import subprocess
import tempfile
import types
from pathlib import Path

import pytest

import pinlets_driver as ui

HERE = Path(__file__).resolve().parent


def pytest_addoption(parser):
    parser.addoption("--pinlets", default=os.environ.get("PINLETS"), help="the built program")
    parser.addoption("--faultshim", default=os.environ.get("PINLETS_FAULTSHIM"), help="fault library")
    parser.addoption("--boxprobe", default=os.environ.get("PINLETS_BOXPROBE"), help="box probe library")


# What the tests came to: a test's call, or a set-up that skipped or failed it.
_outcomes = set()


def pytest_runtest_logreport(report):
    if report.when == "call" or report.outcome != "passed":
        _outcomes.add(report.outcome)


def pytest_sessionfinish(session, exitstatus):
    if exitstatus == 0 and _outcomes == {"skipped"}:
        session.exitstatus = 77


def _option_path(request, name):
    value = request.config.getoption(name)
    if not value:
        pytest.fail(f"--{name} is not given")
    path = Path(value).resolve()
    assert path.exists(), f"--{name}: no {path}"
    return str(path)


@pytest.fixture(scope="session")
def pinlets_path(request):
    return _option_path(request, "pinlets")


@pytest.fixture(scope="session")
def faultshim_path(request):
    return _option_path(request, "faultshim")


@pytest.fixture(scope="session")
def boxprobe_path(request):
    return _option_path(request, "boxprobe")


def _stop(proc):
    """Stops one process we started: TERM, then KILL if it is still there after 3 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


@pytest.fixture(autouse=True)
def e2e_env(monkeypatch, tmp_path):
    """Nothing of the real user's session (home, desktop, D-Bus, printers) leaks into a test."""
    for name in list(os.environ):
        if name.startswith(("XDG_", "QT_", "LC_", "GTK_")) or name in (
                "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XMODIFIERS", "DESKTOP_SESSION",
                "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "LANGUAGE", "LD_PRELOAD"):
            monkeypatch.delenv(name)
    home = tmp_path / "home"
    home.mkdir()
    # A Unix socket's path holds at most 107 bytes and tmp_path may lie deep in a checkout, so
    # the runtime folder (the program's channel lives there) and the private servers' sockets
    # get short folders of their own in /tmp, mode 0700. The runtime folder stands alone: a
    # test may hand it to another user.
    run = Path(tempfile.mkdtemp(prefix="pinlets-run-", dir="/tmp"))
    sockets = Path(tempfile.mkdtemp(prefix="pinlets-sock-", dir="/tmp"))
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(run))
    monkeypatch.setenv("QT_QPA_PLATFORM", "xcb")
    monkeypatch.setenv("LC_ALL", "C.UTF-8")
    monkeypatch.setenv("LANG", "C.UTF-8")
    # A bus address that cannot connect: no session services, and the tray icon takes XEmbed.
    monkeypatch.setenv("DBUS_SESSION_BUS_ADDRESS", f"unix:path={sockets}/no-session-bus")
    # Until the cups fixture runs there is no printer: never the machine's own cupsd.
    monkeypatch.setenv("CUPS_SERVER", str(sockets / "cups.sock"))
    yield types.SimpleNamespace(run=run, sockets=sockets)
    # Autouse, so set up first and torn down last: every server has closed its socket by now.
    shutil.rmtree(run)
    shutil.rmtree(sockets)


@pytest.fixture
def start_display(monkeypatch, tmp_path):
    started = []

    def start(size="1280x1024"):
        proc, name = ui.start_xvfb(size, tmp_path / f"xvfb-{len(started)}.log")
        started.append(proc)
        monkeypatch.setenv("DISPLAY", name)
        return proc

    yield start
    for proc in reversed(started):
        _stop(proc)


@pytest.fixture
def display(start_display):
    return start_display()


@pytest.fixture
def notes(tmp_path):
    folder = tmp_path / "notes"
    folder.mkdir()
    return folder


@pytest.fixture
def launch(pinlets_path, tmp_path, start_display):
    # Asking for start_display makes the programs end before any display does.
    started = []
    log_path = tmp_path / "pinlets.log"

    def run(folder, *args, wrapper=(), env=None):
        with open(log_path, "ab") as log:
            log.write(f"=== start {list(wrapper)} pinlets {list(args)} in {folder}\n".encode(errors="replace"))
            log.flush()
            proc = subprocess.Popen([*wrapper, pinlets_path, *args], cwd=os.fsencode(folder),
                                    env={**os.environ, **(env or {})}, stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT)
        proc.log = log_path
        started.append(proc)
        return proc

    yield run
    for proc in reversed(started):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if log_path.exists():
        # Shown with the test's report when it fails: the program's last words.
        print("--- last lines of pinlets.log:\n" + "\n".join(log_path.read_text(errors="replace").splitlines()[-30:]))


@pytest.fixture
def start_program(display, launch):
    def start(folder, *args, wrapper=(), env=None, timeout=15):
        proc = launch(folder, *args, wrapper=wrapper, env=env)

        def shown():
            assert proc.poll() is None, f"the program ended with {proc.returncode} before showing its window"
            return ui.window_id(ui.CONTROL_TITLE, proc.pid)
        proc.main = ui.wait_for(shown, timeout, f'the control window "{ui.CONTROL_TITLE}"')
        return proc
    return start


@pytest.fixture
def spawn(tmp_path):
    started = []

    def run(*command, **popen_args):
        with open(tmp_path / f"spawn-{len(started)}.log", "wb") as log:
            proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, **popen_args)
        started.append(proc)
        return proc

    yield run
    for proc in reversed(started):
        _stop(proc)


@pytest.fixture
def boxes(boxprobe_path, tmp_path):
    log = tmp_path / "boxes.log"
    log.touch()
    read = 0

    def next_box():
        """Waits for the next message box and gives its lines: title, then text; it stays open."""
        nonlocal read
        ui.wait_window(ui.BOX_TITLE, 10)
        ui.wait_for(lambda: log.read_text().count("=== box\n") > read, 5, "the box probe's record")
        read += 1
        return log.read_text().split("=== box\n")[read].splitlines()

    return types.SimpleNamespace(log=log, next=next_box,
                                 env={"LD_PRELOAD": boxprobe_path, "PINLETS_BOX_LOG": str(log)})


@pytest.fixture
def tray(display, spawn):
    proc = spawn("trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "100",
                 "--height", "32", "--transparent", "false", "--SetDockType", "false")

    def owned():
        assert proc.poll() is None, "trayer ended"
        return ui.selection_owner("_NET_SYSTEM_TRAY_S0")
    ui.wait_for(owned, 10, "trayer to take the tray selection")
    return proc


@pytest.fixture
def openbox(display, spawn):
    proc = spawn("openbox", "--sm-disable")

    def managing():
        assert proc.poll() is None, "openbox ended"
        with ui.x_connection() as d:
            prop = d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0)
            return prop is not None
    ui.wait_for(managing, 10, "openbox to manage the display")
    return proc


@pytest.fixture
def cups(tmp_path):
    """A private cupsd on CUPS_SERVER's socket with one default PDF queue (private_cups.py):
    .queue, .pdf_dir, .backend, .process, .stop(), .start(), .pdfs(), .wait_pdfs(count)."""
    from private_cups import PrivateCups
    server = PrivateCups(tmp_path, os.environ["CUPS_SERVER"])
    server.start()
    yield server
    server.stop()


@pytest.fixture
def hung_print_service():
    """A print service on CUPS_SERVER's socket that accepts every connection and never
    answers; .connections counts them."""
    from private_cups import HungPrintService
    service = HungPrintService(os.environ["CUPS_SERVER"])
    yield service
    service.stop()
