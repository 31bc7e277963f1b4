"""Fixtures of the end-to-end tests, which drive the built program from outside on a private X
display. Run: /usr/bin/python3 -B -m pytest -p no:cacheprovider --pinlets=BUILD/pinlets FILE.py

  pinlets_path    the built program (--pinlets PATH or $PINLETS)
  faultshim_path  the LD_PRELOAD library that makes chosen file calls fail (--faultshim PATH)
  boxprobe_path   the LD_PRELOAD library that records what message boxes say (--boxprobe PATH)
  e2e_env         (automatic) private HOME and runtime folder, C.UTF-8, no session bus, no printer
  start_display   start_display(size) starts another private Xvfb, points DISPLAY at it, gives its process
  display         a private Xvfb, 1280x1024, 96 dpi, DISPLAY pointing at it; gives its process
  notes           an empty notes folder, tmp_path / "notes"
  launch          launch(folder, *args, wrapper=[...], env={...}) starts the program there; gives its process
  start_program   launch, then wait for its control window; the process's .main is that window's id
  spawn           spawn(*command) starts a helper, its output in tmp_path; gives its process
  boxes           records message boxes: boxes.env for the program, boxes.next() the next box's lines
  tray            trayer as the notification area, owning _NET_SYSTEM_TRAY_S0; gives its process
  openbox         openbox managing the display; gives its process
  cups            a private cupsd, one default PDF queue: .queue .pdf_dir .backend .stop() .start() .wait_pdfs(n)

Every process a fixture starts is stopped by that fixture's finalizer, and only those. A run in
which every test was skipped exits with 77, which CTest reports as a skip.
"""

import os
import select
import shutil
import subprocess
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
    home, run = tmp_path / "home", tmp_path / "run"
    home.mkdir()
    run.mkdir(mode=0o700)
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(run))
    monkeypatch.setenv("QT_QPA_PLATFORM", "xcb")
    monkeypatch.setenv("LC_ALL", "C.UTF-8")
    monkeypatch.setenv("LANG", "C.UTF-8")
    # A bus address that cannot connect: no session services, and the tray icon takes XEmbed.
    monkeypatch.setenv("DBUS_SESSION_BUS_ADDRESS", f"unix:path={tmp_path}/no-session-bus")
    # Until the cups fixture runs there is no printer: never the machine's own cupsd.
    monkeypatch.setenv("CUPS_SERVER", str(tmp_path / "cups.sock"))


@pytest.fixture
def start_display(monkeypatch, tmp_path):
    started = []

    def start(size="1280x1024"):
        # -displayfd lets the server take the first free display number itself, so tests that
        # run at once never collide.
        reader, writer = os.pipe()
        with open(tmp_path / f"xvfb-{len(started)}.log", "wb") as log:
            proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{size}x24", "-nolisten", "tcp",
                 "-dpi", "96", "-noreset"], pass_fds=(writer,), stdin=subprocess.DEVNULL,
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        started.append(proc)
        os.close(writer)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([reader], [], [], 10)
            chunk = os.read(reader, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(reader)
        assert number.strip().isdigit(), "Xvfb did not start: " + log.name
        monkeypatch.setenv("DISPLAY", ":" + number.decode().strip())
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


CUPS_FILES_CONF = """ServerRoot {c}/etc
ServerBin {c}/bin
RequestRoot {c}/spool
TempDir {c}/tmp
CacheDir {c}/cache
StateDir {c}/state
AccessLog {c}/log/access_log
ErrorLog {c}/log/error_log
PageLog {c}/log/page_log
Printcap {c}/printcap
SystemGroup root
User {user}
Group {group}
FileDevice No
"""

CUPSD_CONF = """Listen {socket}
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel info
IdleExitTimeout 0
ErrorPolicy abort-job
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""

# Out is for known users (root included), AnonDirName for the others; Label 2 adds the job id
# so jobs of one title never overwrite each other, TitlePref 1 takes the job's title rather
# than the PostScript one (which cups-pdf garbles), Cut -1 keeps extensions such as ".txt".
CUPS_PDF_CONF = """Out {pdf}
AnonDirName {pdf}
Spool {c}/pdf-spool
Log {c}/log
LogType 3
Label 2
TitlePref 1
Cut -1
Grp root
UserUMask 0022
AnonUMask 0022
DecodeHexStrings 1
"""


def _namespaces_work():
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          stderr=subprocess.DEVNULL).returncode == 0


@pytest.fixture
def cups(tmp_path):
    """A private cupsd on a Unix socket in tmp_path with one default, enabled, accepting queue
    whose PDFs land in .pdf_dir as TITLE-job_N.pdf. Nothing outside tmp_path is written and no
    group membership is needed. As root with mount namespaces the real cups-pdf backend prints,
    its settings bound over /etc/cups in cupsd's own namespace (cups-pdf reads them from there
    only); otherwise (an ordinary user, or PINLETS_CUPS_NO_NAMESPACE=1) pdffile_backend.sh
    writes the PDF with Ghostscript, since cups-pdf refuses to run unless root. .stop() ends
    cupsd ("no printer": the socket stays the only one asked), .start() brings it back."""
    c = tmp_path / "cups"
    socket = os.environ["CUPS_SERVER"]
    settings = types.SimpleNamespace(queue="pinlets-pdf", pdf_dir=tmp_path / "pdf", process=None, backend=None)
    root = os.geteuid() == 0

    def lp(*command):
        with open(c / "log" / "lpadmin.out", "ab") as log:
            subprocess.run(command, check=True, stdout=log, stderr=subprocess.STDOUT)

    def start():
        for d in ("etc", "log", "etc-cups", "spool", "cache", "state", "bin/backend"):
            (c / d).mkdir(parents=True, exist_ok=True)
        settings.pdf_dir.mkdir(exist_ok=True)
        for d in (c, settings.pdf_dir):
            d.chmod(0o755)
        if root:
            # cupsd started by root runs filters as user lp (never as root): lp must reach the
            # spool folders and write in the temp folder, which cupsd does not fix itself.
            user = group = "lp"
            (c / "tmp").mkdir(mode=0o1770, exist_ok=True)
            shutil.chown(c / "tmp", group="lp")
            (c / "tmp").chmod(0o1770)
            ui.let_others_through(tmp_path)
        else:
            # Unprivileged, cupsd runs every filter and backend as this user.
            user, group = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip(), \
                subprocess.run(["id", "-gn"], capture_output=True, text=True).stdout.strip()
            (c / "tmp").mkdir(mode=0o700, exist_ok=True)
        cups_pdf = (root and os.environ.get("PINLETS_CUPS_NO_NAMESPACE") != "1" and Path("/etc/cups").is_dir()
                    and os.access("/usr/lib/cups/backend/cups-pdf", os.X_OK) and _namespaces_work())
        settings.backend = "cups-pdf" if cups_pdf else "pdffile"
        # A private ServerBin: the machine's filters and helpers, and one backend. A backend
        # only root may run (mode 0700) runs as root; filters stay with user lp.
        for d in ("filter", "daemon", "driver", "monitor", "notifier", "cgi-bin"):
            link = c / "bin" / d
            if Path("/usr/lib/cups", d).exists() and not link.is_symlink():
                link.symlink_to(Path("/usr/lib/cups", d))
        backend = c / "bin" / "backend" / settings.backend
        if not backend.exists():
            if cups_pdf:
                backend.symlink_to("/usr/lib/cups/backend/cups-pdf")
            else:
                shutil.copyfile(HERE / "pdffile_backend.sh", backend)
                backend.chmod(0o700)
        uri = "cups-pdf:/" if cups_pdf else f"pdffile:{settings.pdf_dir}"
        (c / "etc" / "cups-files.conf").write_text(CUPS_FILES_CONF.format(c=c, user=user, group=group))
        (c / "etc" / "cupsd.conf").write_text(CUPSD_CONF.format(socket=socket))
        launch = []
        if cups_pdf:
            (c / "etc-cups" / "cups-pdf.conf").write_text(CUPS_PDF_CONF.format(c=c, pdf=settings.pdf_dir))
            launch = ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                      'mount --bind "$0" /etc/cups && exec "$@"', str(c / "etc-cups")]
        with open(c / "log" / "cupsd.out", "ab") as log:
            settings.process = subprocess.Popen(
                [*launch, "cupsd", "-f", "-c", str(c / "etc" / "cupsd.conf"), "-s", str(c / "etc" / "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

        def running():
            assert settings.process.poll() is None, "cupsd ended: " + (c / "log" / "cupsd.out").read_text()
            return os.path.exists(socket) and "is running" in subprocess.run(
                ["lpstat", "-r"], capture_output=True, text=True).stdout
        ui.wait_for(running, 20, "cupsd to come up")
        ppd = Path("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd")
        if ppd.is_file():
            lp("lpadmin", "-p", settings.queue, "-v", uri, "-P", str(ppd), "-E")
        else:
            models = subprocess.run(["lpinfo", "-m"], capture_output=True, text=True).stdout.splitlines()
            model = next((m.split()[0] for m in models if "CUPS-PDF" in m), None)
            assert model, "no CUPS-PDF driver (printer-driver-cups-pdf missing?)"
            lp("lpadmin", "-p", settings.queue, "-v", uri, "-m", model, "-E")
        # The queue takes PostScript; pdftocairo makes it from the job's PDF with the fonts as
        # real text, so pdftotext can read the printed page (Ghostscript's route turns text into
        # unreadable Type 3 glyphs).
        lp("lpadmin", "-p", settings.queue, "-o", "pdftops-renderer-default=pdftocairo")
        lp("lpadmin", "-d", settings.queue)
        assert "accepting requests" in subprocess.run(["lpstat", "-a", settings.queue],
                                                      capture_output=True, text=True).stdout
        assert "enabled" in subprocess.run(["lpstat", "-p", settings.queue], capture_output=True, text=True).stdout

    def stop():
        if settings.process is not None:
            _stop(settings.process)
            settings.process = None
        if os.path.exists(socket):
            os.unlink(socket)

    def pdfs():
        """The printed PDF files, oldest first."""
        if not settings.pdf_dir.is_dir():
            return []
        return sorted(settings.pdf_dir.glob("*.pdf"), key=lambda p: p.stat().st_mtime)

    def wait_pdfs(count, timeout=60):
        """Waits until at least COUNT complete PDFs are printed: no job left in the queue and
        every file readable by pdfinfo; gives their paths, oldest first."""
        def done():
            files = pdfs()
            if len(files) < count:
                return None
            if settings.process is not None and subprocess.run(["lpstat", "-o"], capture_output=True).stdout:
                return None
            if any(subprocess.run(["pdfinfo", str(f)], capture_output=True).returncode for f in files):
                return None
            return files or [None]
        files = ui.wait_for(done, timeout, f"{count} printed PDF(s) in {settings.pdf_dir}")
        return [f for f in files if f is not None]

    settings.start, settings.stop, settings.pdfs, settings.wait_pdfs = start, stop, pdfs, wait_pdfs
    start()
    yield settings
    stop()
