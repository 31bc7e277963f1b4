#!/usr/bin/python3
"""How long Print holds up the windows: the time from a click on Print, followed at once by a
click on New Pinlet, until note 1 is on the screen, against the same two clicks with the first
one on the bare pad of the control window. Measured with no print service at all, with one that
accepts and never answers, and with a working cupsd and PDF printer. Each figure is the median
of RUNS (default 7), in milliseconds.

  /usr/bin/python3 bench/print_response.py [-n RUNS] [PATH-OF-PINLETS]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
import pinlets_driver as ui  # noqa: E402
from private_cups import HungPrintService, PrivateCups  # noqa: E402


def private_display(work):
    """A private Xvfb on the first free display number; DISPLAY points at it."""
    proc, name = ui.start_xvfb("1280x1024", work / "xvfb.log")
    os.environ["DISPLAY"] = name
    return proc


def one_run(program, notes, with_print):
    """Milliseconds from the first click until note 1 is on the screen."""
    proc = subprocess.Popen([program], cwd=notes, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        main = ui.wait_for(lambda: ui.window_id(ui.CONTROL_TITLE, proc.pid), 15, "the control window")
        buttons = ui.control_buttons(main)
        first = buttons["Print"] if with_print else ui.pad_spot(main)
        t0 = time.monotonic()
        ui.click_window(main, *first)
        ui.click_window(main, *buttons["New"])
        ui.wait_window("Pinlet Note 1", 300, proc.pid)
        elapsed = (time.monotonic() - t0) * 1000
        proc.terminate()
        proc.wait(10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    (notes / "Note1.TXT").unlink(missing_ok=True)
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=7, dest="runs")
    parser.add_argument("program", nargs="?", default=str(HERE.parent / "build" / "pinlets"))
    args = parser.parse_args()
    program = str(Path(args.program).resolve())
    # In /tmp, whatever TMPDIR says: the print service's socket sits here, and a Unix socket's
    # path holds at most 107 bytes.
    with tempfile.TemporaryDirectory(prefix="pinlets-bench-", dir="/tmp") as work:
        work = Path(work)
        os.chmod(work, 0o755)
        for name in [n for n in os.environ if n.startswith(("XDG_", "QT_", "LC_")) or n in ("WAYLAND_DISPLAY",)]:
            del os.environ[name]
        (work / "home").mkdir()
        (work / "run").mkdir(mode=0o700)
        os.environ.update(HOME=str(work / "home"), XDG_RUNTIME_DIR=str(work / "run"), QT_QPA_PLATFORM="xcb",
                          LC_ALL="C.UTF-8", LANG="C.UTF-8", CUPS_SERVER=str(work / "cups.sock"),
                          DBUS_SESSION_BUS_ADDRESS=f"unix:path={work}/no-session-bus")
        notes = work / "notes"
        notes.mkdir()
        (notes / "Note3.TXT").write_bytes(b"a note to print\r\n")
        display = private_display(work)
        try:
            def measure(label, with_print):
                times = [one_run(program, notes, with_print) for _ in range(args.runs)]
                print(f"{label:44s} {statistics.median(times):6.0f} ms")

            measure("Pad then New (no Print)", False)
            measure("Print then New, no print service", True)
            hung = HungPrintService(work / "cups.sock")
            try:
                measure("Print then New, print service that hangs", True)
            finally:
                hung.stop()
            cups = PrivateCups(work, work / "cups.sock")
            cups.start()
            try:
                measure("Print then New, cupsd with a PDF printer", True)
            finally:
                cups.stop()
        finally:
            display.terminate()
            display.wait(5)


if __name__ == "__main__":
    main()
