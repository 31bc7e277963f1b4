"""Print services for the end-to-end tests and the benchmarks, each on the Unix socket that
CUPS_SERVER names, so that nothing ever reaches the machine's own cupsd.

  PrivateCups(folder, socket)    a private cupsd with one default, enabled, accepting PDF queue
  HungPrintService(socket)       accepts every connection and never answers, as a hung cupsd

Nothing outside FOLDER is written and no group membership is needed, so both work for root and
for an ordinary user. Two routes print the page, both from the CUPS-PDF driver's PostScript:
as root, where a mount namespace can be made, the real cups-pdf backend, whose settings (read
from /etc/cups only) come from a private folder bound over /etc/cups inside cupsd's own
namespace; everywhere else (an ordinary user, or PINLETS_CUPS_NO_NAMESPACE=1) pdffile_backend.sh,
which writes the PDF with Ghostscript, since cups-pdf refuses to run unless root.
"""

import os
import shutil
import socket as sockets
import subprocess
import threading
import time
from pathlib import Path

from pinlets_driver import let_others_through, wait_for

HERE = Path(__file__).resolve().parent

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

# Out is for known users (root included), AnonDirName for the others. Label 2 adds the job id,
# so jobs of one title never overwrite each other; TitlePref 1 takes the job's title, not the
# PostScript one (which cups-pdf garbles); Cut -1 keeps extensions such as ".txt".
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


def _output(*command):
    return subprocess.run(command, capture_output=True, text=True).stdout


def _namespaces_work():
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          stderr=subprocess.DEVNULL).returncode == 0


class PrivateCups:
    """A private cupsd in FOLDER listening on SOCKET, queue .queue, PDFs in .pdf_dir named
    TITLE-job_N.pdf. .start() and .stop() may be called again and again; .backend says which
    route prints (cups-pdf or pdffile)."""

    queue = "pinlets-pdf"

    def __init__(self, folder, socket, namespace=None):
        self.c = Path(folder) / "cups"
        self.socket = str(socket)
        self.pdf_dir = Path(folder) / "pdf"
        self.process = None
        self.backend = None
        self.start_seconds = None
        root = os.geteuid() == 0
        if namespace is None:
            namespace = os.environ.get("PINLETS_CUPS_NO_NAMESPACE") != "1"
        self._cups_pdf = (root and namespace and Path("/etc/cups").is_dir()
                          and os.access("/usr/lib/cups/backend/cups-pdf", os.X_OK) and _namespaces_work())
        assert len(self.socket) < 108, f"socket path too long for a Unix socket: {self.socket}"

    def _admin(self, *command):
        with open(self.c / "log" / "lpadmin.out", "ab") as log:
            subprocess.run(command, check=True, stdout=log, stderr=subprocess.STDOUT,
                           env={**os.environ, "CUPS_SERVER": self.socket})

    def start(self):
        t0 = time.monotonic()
        c = self.c
        for d in ("etc", "log", "etc-cups", "spool", "cache", "state", "bin/backend"):
            (c / d).mkdir(parents=True, exist_ok=True)
        self.pdf_dir.mkdir(exist_ok=True)
        c.chmod(0o755)
        self.pdf_dir.chmod(0o755)
        if os.geteuid() == 0:
            # cupsd started by root runs filters as lp, never as root: lp must reach the spool
            # folders and write in the temp folder, which cupsd does not set up itself.
            user = group = "lp"
            (c / "tmp").mkdir(exist_ok=True)
            shutil.chown(c / "tmp", group="lp")
            (c / "tmp").chmod(0o1770)
            let_others_through(c.parent)
        else:
            # Unprivileged, cupsd runs every filter and backend as this user.
            user, group = _output("id", "-un").strip(), _output("id", "-gn").strip()
            (c / "tmp").mkdir(mode=0o700, exist_ok=True)
        self.backend = "cups-pdf" if self._cups_pdf else "pdffile"
        # A private ServerBin: the machine's filters and helpers, and one backend. A backend
        # that only root may run (mode 0700) runs as root; filters stay with lp.
        for d in ("filter", "daemon", "driver", "monitor", "notifier", "cgi-bin"):
            link = c / "bin" / d
            if Path("/usr/lib/cups", d).exists() and not link.is_symlink():
                link.symlink_to(Path("/usr/lib/cups", d))
        backend = c / "bin" / "backend" / self.backend
        if not backend.exists():
            if self._cups_pdf:
                backend.symlink_to("/usr/lib/cups/backend/cups-pdf")
            else:
                shutil.copyfile(HERE / "pdffile_backend.sh", backend)
                backend.chmod(0o700)
        uri = "cups-pdf:/" if self._cups_pdf else f"pdffile:{self.pdf_dir}"
        (c / "etc" / "cups-files.conf").write_text(CUPS_FILES_CONF.format(c=c, user=user, group=group))
        (c / "etc" / "cupsd.conf").write_text(CUPSD_CONF.format(socket=self.socket))
        launch = []
        if self._cups_pdf:
            (c / "etc-cups" / "cups-pdf.conf").write_text(CUPS_PDF_CONF.format(c=c, pdf=self.pdf_dir))
            launch = ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                      'mount --bind "$0" /etc/cups && exec "$@"', str(c / "etc-cups")]
        with open(c / "log" / "cupsd.out", "ab") as log:
            self.process = subprocess.Popen(
                [*launch, "cupsd", "-f", "-c", str(c / "etc" / "cupsd.conf"),
                 "-s", str(c / "etc" / "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                env={**os.environ, "CUPS_SERVER": self.socket})

        def running():
            assert self.process.poll() is None, \
                "cupsd ended: " + (c / "log" / "cupsd.out").read_text(errors="replace")
            return os.path.exists(self.socket) and "is running" in self._lp_output("lpstat", "-r")
        wait_for(running, 20, "cupsd to come up")
        ppd = Path("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd")
        if ppd.is_file():
            self._admin("lpadmin", "-p", self.queue, "-v", uri, "-P", str(ppd), "-E")
        else:
            models = self._lp_output("lpinfo", "-m").splitlines()
            model = next((m.split()[0] for m in models if "CUPS-PDF" in m), None)
            assert model, "no CUPS-PDF driver (printer-driver-cups-pdf missing?)"
            self._admin("lpadmin", "-p", self.queue, "-v", uri, "-m", model, "-E")
        # The queue takes PostScript; pdftocairo makes it from the job's PDF with the fonts as
        # real text, so pdftotext can read the page (Ghostscript's route turns text into
        # unreadable Type 3 glyphs).
        self._admin("lpadmin", "-p", self.queue, "-o", "pdftops-renderer-default=pdftocairo")
        self._admin("lpadmin", "-d", self.queue)
        assert "accepting requests" in self._lp_output("lpstat", "-a", self.queue), f"{self.queue} takes no jobs"
        assert "enabled" in self._lp_output("lpstat", "-p", self.queue), f"{self.queue} is not enabled"
        self.start_seconds = time.monotonic() - t0

    def _lp_output(self, *command):
        return subprocess.run(command, capture_output=True, text=True,
                              env={**os.environ, "CUPS_SERVER": self.socket}).stdout

    def stop(self):
        """Ends cupsd: "no printer". The socket's path stays the only one asked, so nothing
        falls back to the machine's own cupsd."""
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process = None
        if os.path.exists(self.socket):
            os.unlink(self.socket)

    def pdfs(self):
        """The printed PDF files, oldest first."""
        if not self.pdf_dir.is_dir():
            return []
        return sorted(self.pdf_dir.glob("*.pdf"), key=lambda p: p.stat().st_mtime)

    def wait_pdfs(self, count, timeout=60):
        """Waits until at least COUNT complete PDFs are there, no job is left in the queue and
        pdfinfo reads every one; gives their paths, oldest first."""
        def done():
            files = self.pdfs()
            if len(files) < count:
                return False
            if self.process is not None and self._lp_output("lpstat", "-o").strip():
                return False
            return all(subprocess.run(["pdfinfo", str(f)], capture_output=True).returncode == 0 for f in files)
        wait_for(done, timeout, f"{count} printed PDF(s) in {self.pdf_dir}")
        return self.pdfs()


class HungPrintService:
    """Listens on SOCKET, accepts every connection, and holds it open without reading or
    writing a byte. .connections counts them, so a test knows when the program waits on it."""

    def __init__(self, socket):
        self.socket = str(socket)
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        self._server = sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM)
        self._server.bind(self.socket)
        os.chmod(self.socket, 0o777)
        self._server.listen(16)
        self._server.settimeout(0.2)
        self._held = []
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._stopping.is_set():
            try:
                connection, _ = self._server.accept()
            except (sockets.timeout, OSError):
                continue
            with self._lock:
                self._held.append(connection)

    @property
    def connections(self):
        with self._lock:
            return len(self._held)

    def stop(self):
        self._stopping.set()
        self._thread.join(5)
        self._server.close()
        with self._lock:
            for connection in self._held:
                connection.close()
        if os.path.exists(self.socket):
            os.unlink(self.socket)
