"""A print service that accepts every connection and never answers, as a hung CUPS does.

Usage: hung_print_service.py SOCKET-PATH LOG-PATH. Each accepted connection adds a line to the
log, so a test knows when the program is waiting on it. Stops by itself after five minutes.
"""
import os
import socket
import sys
import time

path, log = sys.argv[1], sys.argv[2]
if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
os.chmod(path, 0o777)
server.listen(16)
server.settimeout(1.0)
held = []
deadline = time.monotonic() + 300
while time.monotonic() < deadline:
    try:
        connection, _ = server.accept()
    except socket.timeout:
        continue
    held.append(connection)  # kept open and never read or written
    with open(log, "a") as out:
        out.write("connection\n")
