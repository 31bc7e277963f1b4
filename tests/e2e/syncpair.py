"""Two machines that keep one notes folder in sync through Syncthing, for the tests of a synced
notes folder. A test module takes the fixture with pytest_plugins = ["syncpair"].

  sync_pair   machines .a and .b, each with its own HOME, XDG folders, private Xvfb display,
              Syncthing, notes folder, host name, machine id and boot id. The two Syncthing
              instances share the notes folder over loopback and reach nothing else: no
              discovery, relays, NAT traversal, usage or crash reports, upgrades.
                .wait_synced(path, content)  waits until the file at PATH (on either machine)
                                             has CONTENT (bytes, or None for no file) on the
                                             other machine
                .wait_idle()                 waits until both report the folder idle and in
                                             sync, and both folders hold the same files
                .pause() / .resume()         cuts and restores the link between the two (A
                                             pauses and resumes B)
                .namespaces                  how the machines are kept apart: "root",
                                             "user" or None (only HOME and the like differ)
  Machine     .notes, .home, .state_home, .runtime, .display (":N"), .env, .hostname,
              .machine_id, .boot_id, .device_id; `with machine:` points DISPLAY at its screen
              for the driver; .start_pinlets() starts the program in its notes folder and
              waits for its control window (.main); .run(argv) starts any program as the
              machine runs it; .api(path) asks its Syncthing's REST API; .indexed_size(name) is
              the size its Syncthing last scanned of a file; .created() lists every name ever
              created in its notes folder, in order.

Every process is stopped by the fixture's finalizer (TERM, then KILL), the programs first,
then Syncthing, then the displays; the short folders under /tmp go with them.
"""

import ctypes
import json
import os
import re
import secrets
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import urllib.error
import urllib.request
import uuid
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

import pinlets_driver as ui

FOLDER_ID = "pinlets-notes"

# Puts the machine's name, machine id and boot id in place, then runs the command: the script
# runs inside the machine's own UTS and mount namespaces, so the mounts go with its processes.
_ENTER = ('hostname "$1" && mount --bind "$2" /etc/machine-id && '
          'mount --bind "$3" /proc/sys/kernel/random/boot_id && shift 3 && exec "$@"')
_ROOT_NAMESPACES = ["unshare", "--uts", "--mount", "--propagation", "private"]
_USER_NAMESPACES = ["unshare", "--user", "--map-root-user", "--uts", "--mount", "--propagation", "private"]

# Syncthing's options for a machine that talks to its peer on loopback and to no one else.
_OPTIONS = {
    "globalAnnounceEnabled": "false",
    "localAnnounceEnabled": "false",
    "relaysEnabled": "false",
    "natEnabled": "false",
    "urAccepted": "-1",
    "crashReportingEnabled": "false",
    "autoUpgradeIntervalH": "0",
    "startBrowser": "false",
    "announceLANAddresses": "false",
    "stunKeepaliveStartS": "0",
    "restartOnWakeup": "false",
    "setLowPriority": "false",
}

# How often each machine dials its peer again while they are not connected. Two instances that
# dial each other at the same moment can both hang in their greeting for 20 s and then collide
# again, so only A dials again soon; B, started first, dials once at its start (A is not there
# yet) and then leaves it to A.
_REDIAL_SECONDS = {"a": "1", "b": "3600"}


def _free_ports(count):
    """COUNT loopback TCP ports that nothing listens on now."""
    holders = []
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.1", 0))
        holders.append(s)
    ports = [s.getsockname()[1] for s in holders]
    for s in holders:
        s.close()
    return ports


def _stop(proc, grace=5):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def _tail(path, lines=25):
    if not path.exists():
        return ""
    return "\n".join(path.read_text(errors="replace").splitlines()[-lines:])


class NameRecorder:
    """Every name created in, or moved into, one folder, as inotify reports it: a file that
    lives only for a moment is recorded too."""

    IN_MOVED_TO, IN_CREATE, IN_Q_OVERFLOW = 0x80, 0x100, 0x4000
    IN_NONBLOCK, IN_CLOEXEC = os.O_NONBLOCK, 0o2000000

    def __init__(self, folder):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(self.IN_NONBLOCK | self.IN_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if libc.inotify_add_watch(self.fd, os.fsencode(folder), self.IN_CREATE | self.IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self.seen = []

    def names(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return list(self.seen)
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                assert not mask & self.IN_Q_OVERFLOW, "the notes folder's watch lost events"
                self.seen.append(os.fsdecode(data[at + 16:at + 16 + length].rstrip(b"\0")))
                at += 16 + length

    def close(self):
        os.close(self.fd)


class Machine:
    def __init__(self, name, root, pinlets_path):
        self.name = name
        self.root = root
        self.pinlets_path = pinlets_path
        self.home = root / "home"
        self.notes = self.home / "Notes"
        self.state_home = self.home / ".local" / "state"
        self.st_home = root / "syncthing"
        for folder in (self.notes, self.state_home, self.home / ".config", self.home / ".local" / "share",
                       self.home / ".cache"):
            folder.mkdir(parents=True)
        # Short, so that the program's socket path in it stays far below the 107 bytes a Unix
        # socket's name may have, however deep the build tree is.
        self.runtime = Path(tempfile.mkdtemp(prefix=f"pl{name}-", dir="/tmp"))
        self.hostname = f"pinlets-{name}"
        self.machine_id = uuid.uuid4().hex
        self.boot_id = str(uuid.uuid4())
        self.machine_id_file = root / "machine-id"
        self.boot_id_file = root / "boot_id"
        self.machine_id_file.write_text(self.machine_id + "\n")
        self.boot_id_file.write_text(self.boot_id + "\n")
        self.namespaces = None
        self.display = None
        self._outer_displays = []
        self.api_key = secrets.token_hex(16)
        self.gui_port = self.listen_port = None
        self.device_id = None
        self.started = []  # (kind, process)
        self.recorder = NameRecorder(self.notes)

    # --- the machine's screen, for the driver

    def __enter__(self):
        self._outer_displays.append(os.environ.get("DISPLAY"))
        os.environ["DISPLAY"] = self.display
        return self

    def __exit__(self, *_):
        outer = self._outer_displays.pop()
        if outer is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = outer

    # --- processes

    @property
    def env(self):
        return {**os.environ, "DISPLAY": self.display, "HOME": str(self.home),
                "XDG_RUNTIME_DIR": str(self.runtime), "XDG_STATE_HOME": str(self.state_home),
                "XDG_CONFIG_HOME": str(self.home / ".config"), "XDG_DATA_HOME": str(self.home / ".local" / "share"),
                "XDG_CACHE_HOME": str(self.home / ".cache")}

    @property
    def syncthing_env(self):
        return {**self.env, "STNOUPGRADE": "1", "STNODEFAULTFOLDER": "1", "STNORESTART": "1",
                # Syncthing runs as the one process started, which the finalizer stops, instead
                # of a monitor process that starts it again as its child.
                "STMONITORED": "1"}

    def wrap(self, argv, namespaces=None):
        namespaces = namespaces or self.namespaces
        if not namespaces:
            return list(argv)
        return [*namespaces, "sh", "-c", _ENTER, "sh", self.hostname, str(self.machine_id_file),
                str(self.boot_id_file), *argv]

    def run(self, argv, log_name, kind="helper", cwd=None, env=None):
        """Starts ARGV as this machine runs its programs, its output in LOG_NAME.log."""
        with open(self.root / f"{log_name}.log", "ab") as log:
            log.write(f"=== start {list(argv)}\n".encode(errors="replace"))
            log.flush()
            proc = subprocess.Popen(self.wrap(argv), cwd=cwd or self.home, env=env or self.env, stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT)
        proc.log = self.root / f"{log_name}.log"
        self.started.append((kind, proc))
        return proc

    def start_pinlets(self, timeout=15):
        proc = self.run([self.pinlets_path, "-f", str(self.notes)], "pinlets", kind="pinlets")

        def shown():
            assert proc.poll() is None, f"{self.name}'s program ended with {proc.returncode} before showing its window"
            return ui.window_id(ui.CONTROL_TITLE, proc.pid)
        with self:
            proc.main = ui.wait_for(shown, timeout, f'{self.name}\'s control window "{ui.CONTROL_TITLE}"')
        return proc

    # --- Syncthing

    def generate(self):
        out = subprocess.run(["syncthing", "generate", f"--home={self.st_home}", "--no-default-folder",
                              "--skip-port-probing"], env=self.syncthing_env, capture_output=True, text=True, timeout=60)
        found = re.search(r"Device ID: ([A-Z0-9-]{63})", out.stdout + out.stderr)
        assert out.returncode == 0 and found, f"syncthing generate failed: {out.stdout}{out.stderr}"
        self.device_id = found.group(1)

    def write_config(self, peer):
        path = self.st_home / "config.xml"
        tree = ET.parse(path)
        top = tree.getroot()
        for old in top.findall("device") + top.findall("folder"):
            top.remove(old)

        def add(parent, tag, text, **attrs):
            element = ET.SubElement(parent, tag, attrs)
            element.text = text
            return element

        folder = ET.Element("folder", {
            "id": FOLDER_ID, "label": "Notes", "path": str(self.notes), "type": "sendreceive",
            "rescanIntervalS": "2", "fsWatcherEnabled": "true", "fsWatcherDelayS": "1",
            "ignorePerms": "false", "autoNormalize": "true"})
        add(folder, "filesystemType", "basic")
        for machine in (self, peer):
            ET.SubElement(folder, "device", {"id": machine.device_id, "introducedBy": ""})
        add(folder, "minDiskFree", "0", unit="%")
        add(folder, "maxConflicts", "10")
        add(folder, "markerName", ".stfolder")
        top.insert(0, folder)
        for machine in (peer, self):
            device = ET.Element("device", {"id": machine.device_id, "name": machine.name, "compression": "metadata",
                                           "introducer": "false", "skipIntroductionRemovals": "false",
                                           "introducedBy": ""})
            add(device, "address", f"tcp://127.0.0.1:{machine.listen_port}")
            add(device, "paused", "false")
            add(device, "autoAcceptFolders", "false")
            top.insert(0, device)

        gui = top.find("gui")
        gui.set("enabled", "true")
        gui.set("tls", "false")
        gui.find("address").text = f"127.0.0.1:{self.gui_port}"
        gui.find("apikey").text = self.api_key
        options = top.find("options")
        for old in options.findall("listenAddress"):
            options.remove(old)
        add(options, "listenAddress", f"tcp://127.0.0.1:{self.listen_port}")
        for name, value in {**_OPTIONS, "reconnectionIntervalS": _REDIAL_SECONDS[self.name]}.items():
            element = options.find(name)
            if element is None:
                element = ET.SubElement(options, name)
            element.text = value
        home_free = options.find("minHomeDiskFree")
        if home_free is not None:
            home_free.text = "0"
        tree.write(path)

    def start_syncthing(self):
        self.syncthing = self.run(["syncthing", "serve", f"--home={self.st_home}", "--no-browser", "--no-restart",
                                   "--no-upgrade", "--logflags=3"], "syncthing", kind="syncthing",
                                  env=self.syncthing_env)

    def api(self, path, method="GET"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.gui_port}{path}", method=method,
                                         headers={"X-API-Key": self.api_key})
        with urllib.request.urlopen(request, timeout=5) as answer:
            body = answer.read()
        return json.loads(body) if body.strip() else None

    def answers(self):
        assert self.syncthing.poll() is None, f"{self.name}'s Syncthing ended: {_tail(self.syncthing.log)}"
        try:
            return self.api("/rest/system/ping") == {"ping": "pong"}
        except (urllib.error.URLError, ConnectionError, TimeoutError):
            return False

    def indexed_size(self, name):
        """The size Syncthing's index holds for this machine's own copy of note file NAME: what
        its last scan of the file found."""
        return self.api(f"/rest/db/file?folder={FOLDER_ID}&file={name}")["local"]["size"]

    def connected_to(self, peer):
        connection = self.api("/rest/system/connections")["connections"].get(peer.device_id, {})
        return bool(connection.get("connected"))

    # --- the notes folder

    def synced_files(self):
        """{relative path: bytes} of every file Syncthing carries: all but its marker and its
        temporary files."""
        files = {}
        for top, dirs, names in os.walk(self.notes):
            dirs[:] = [d for d in dirs if not (top == str(self.notes) and d == ".stfolder")]
            for name in names:
                if name.startswith(".syncthing.") and name.endswith(".tmp"):
                    continue
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, self.notes)] = f.read()
        return files

    def created(self):
        return self.recorder.names()

    def stop(self, kinds):
        for kind, proc in reversed(self.started):
            if kind in kinds:
                _stop(proc)


class SyncPair:
    def __init__(self, a, b, namespaces):
        self.a, self.b = a, b
        self.namespaces = namespaces

    def other(self, path):
        path = Path(path)
        for here, there in ((self.a, self.b), (self.b, self.a)):
            if path.parent == here.notes:
                return there
        raise AssertionError(f"{path} is in neither machine's notes folder")

    def wait_synced(self, path, content, timeout=15):
        there = self.other(path)
        target = there.notes / Path(path).name

        def arrived():
            try:
                return target.read_bytes() == content
            except FileNotFoundError:
                return content is None
        what = f"{Path(path).name} to {'go' if content is None else f'hold {content!r}'} on {there.name} too"
        self._wait(arrived, timeout, what)

    def _in_sync(self):
        states = []
        for here, there in ((self.a, self.b), (self.b, self.a)):
            if not here.connected_to(there):
                return False
            status = here.api(f"/rest/db/status?folder={FOLDER_ID}")
            completion = here.api(f"/rest/db/completion?folder={FOLDER_ID}&device={there.device_id}")
            states.append(status)
            if status["state"] != "idle" or status["needTotalItems"] != 0 or status.get("pullErrors", 0):
                return False
            if completion["completion"] != 100 or completion["needItems"] != 0 or completion["needDeletes"] != 0:
                return False
            if (status["localFiles"], status["localBytes"]) != (status["globalFiles"], status["globalBytes"]):
                return False
        if [(s["globalFiles"], s["globalBytes"], s["globalDeleted"]) for s in states].count(
                (states[0]["globalFiles"], states[0]["globalBytes"], states[0]["globalDeleted"])) != 2:
            return False
        return self.a.synced_files() == self.b.synced_files()

    def wait_idle(self, timeout=30):
        self._wait(self._in_sync, timeout, "both machines to report the notes folder idle and in sync")

    def pause(self):
        """A pauses B: the link goes, and B waits to be dialled again."""
        self.a.api(f"/rest/system/pause?device={self.b.device_id}", method="POST")
        self._wait(lambda: not self.a.connected_to(self.b) and not self.b.connected_to(self.a), 15,
                   "the link between the machines to go")

    def resume(self):
        self.a.api(f"/rest/system/resume?device={self.b.device_id}", method="POST")
        self._wait(lambda: self.a.connected_to(self.b) and self.b.connected_to(self.a), 15,
                   "the machines to connect again")

    def _wait(self, condition, timeout, what):
        try:
            ui.wait_for(condition, timeout, what)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.describe()}") from None

    def describe(self):
        lines = []
        for machine in (self.a, self.b):
            lines.append(f"{machine.name}: files {sorted(machine.synced_files())}")
            try:
                status = machine.api(f"/rest/db/status?folder={FOLDER_ID}")
                lines.append(f"{machine.name}: state {status['state']}, need {status['needTotalItems']}, "
                             f"local {status['localFiles']}/{status['localBytes']} B, "
                             f"global {status['globalFiles']}/{status['globalBytes']} B")
            except (urllib.error.URLError, ConnectionError, TimeoutError, KeyError) as error:
                lines.append(f"{machine.name}: Syncthing does not answer: {error}")
        return "\n".join(lines)


_said_without_namespaces = False


def _namespaces_that_work(machine):
    """(name, unshare command) of the first way of giving MACHINE its own host name, machine
    id and boot id that this system allows, or (None, None)."""
    ways = ([("root", _ROOT_NAMESPACES)] if os.geteuid() == 0 else []) + [("user", _USER_NAMESPACES)]
    for mode, way in ways:
        if not os.path.exists("/etc/machine-id"):
            break
        probe = subprocess.run(machine.wrap(["sh", "-c", "hostname; cat /etc/machine-id /proc/sys/kernel/random/boot_id"],
                                            way), capture_output=True, text=True, timeout=20)
        if probe.returncode == 0 and probe.stdout.split() == [machine.hostname, machine.machine_id, machine.boot_id]:
            return mode, way
    return None, None


@pytest.fixture
def sync_pair(request, tmp_path, pinlets_path):
    global _said_without_namespaces
    if shutil.which("syncthing") is None:
        pytest.skip("syncthing is not installed (scripts/setup.sh --tests installs it)")
    machines = []
    displays = []
    try:
        for name in ("a", "b"):
            machines.append(Machine(name, tmp_path / name, pinlets_path))
        a, b = machines
        mode, namespaces = _namespaces_that_work(a)
        if namespaces is None and not _said_without_namespaces:
            _said_without_namespaces = True
            line = ("sync_pair: no namespaces here (unshare refused): both machines share this host's name, "
                    "machine id and boot id; only their HOME, XDG folders, displays and Syncthing differ")
            print(line)
            reporter = request.config.pluginmanager.get_plugin("terminalreporter")
            capture = request.config.pluginmanager.get_plugin("capturemanager")
            if reporter is not None and capture is not None:
                with capture.global_and_fixture_disabled():
                    reporter.write_line(line)
        for machine in machines:
            machine.namespaces = namespaces
            proc, machine.display = ui.start_xvfb("1280x1024", machine.root / "xvfb.log")
            displays.append(proc)
        ports = _free_ports(4)
        a.listen_port, b.listen_port, a.gui_port, b.gui_port = ports
        for machine in machines:
            machine.generate()
        a.write_config(b)
        b.write_config(a)
        pair = SyncPair(a, b, mode)
        for machine in (b, a):
            machine.start_syncthing()
            pair._wait(machine.answers, 30, f"{machine.name}'s Syncthing to answer on its GUI port")
        pair._wait(lambda: a.connected_to(b) and b.connected_to(a), 30, "the two Syncthing instances to connect")
        pair.wait_idle()
        yield pair
    finally:
        for kinds in (("pinlets", "helper"), ("syncthing",)):
            for machine in machines:
                machine.stop(kinds)
        for proc in displays:
            _stop(proc, grace=3)
        left = [f"{m.name}: {proc.args}" for m in machines for _, proc in m.started if proc.poll() is None]
        for machine in machines:
            machine.recorder.close()
            shutil.rmtree(machine.runtime, ignore_errors=True)
            for log in ("pinlets", "syncthing"):
                if (machine.root / f"{log}.log").exists():
                    # Shown with the test's report when it fails.
                    print(f"--- last lines of {machine.name}'s {log}.log:\n{_tail(machine.root / f'{log}.log')}")
        assert not left, f"processes still running after the pair was stopped: {left}"
