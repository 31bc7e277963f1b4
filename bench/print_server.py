#!/usr/bin/python3
"""What the tests' private print server costs: the time until its queue accepts jobs, and the
time from `lp` until the job's PDF is complete, for each route this machine offers (as root the
real cups-pdf in a mount namespace, and the Ghostscript backend an ordinary user's runs always
take). Each figure is the median of RUNS (default 5), in milliseconds.

  /usr/bin/python3 bench/print_server.py [-n RUNS]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from private_cups import PrivateCups  # noqa: E402


def one_run(work, namespace):
    """One start of a server from nothing and one job through it: (start ms, lp to PDF ms, route)."""
    folder = Path(tempfile.mkdtemp(dir=work))
    server = PrivateCups(folder, folder / "cups.sock", namespace=namespace)
    server.start()
    try:
        t0 = time.monotonic()
        subprocess.run(["lp", "-t", "bench"], input=b"a line to print\n", check=True, stdout=subprocess.DEVNULL,
                       env={**os.environ, "CUPS_SERVER": server.socket})
        server.wait_pdfs(1, 60)
        return server.start_seconds * 1000, (time.monotonic() - t0) * 1000, server.backend
    finally:
        server.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=5, dest="runs")
    runs = parser.parse_args().runs
    user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
    routes = [(f"default route as {user}", None)]
    if os.geteuid() == 0:
        routes.append(("root without a namespace", False))
    # In /tmp, whatever TMPDIR says: each server's socket sits here, and a Unix socket's path
    # holds at most 107 bytes.
    with tempfile.TemporaryDirectory(prefix="pinlets-bench-", dir="/tmp") as work:
        os.chmod(work, 0o755)
        for label, namespace in routes:
            results = [one_run(work, namespace) for _ in range(runs)]
            print(f"{label + ' (' + results[0][2] + ')':36s} start {statistics.median(r[0] for r in results):6.0f} ms"
                  f"   lp to PDF {statistics.median(r[1] for r in results):6.0f} ms")


if __name__ == "__main__":
    main()
