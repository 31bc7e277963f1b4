"""In a Wayland session that also offers an X server, the program comes up on the X server, where
its windows stand at their places. A headless Wayland compositor (weston) answers on
WAYLAND_DISPLAY beside the private X display, XDG_SESSION_TYPE says wayland and no Qt platform is
chosen, as on a Wayland desktop with XWayland, where Qt would go to Wayland."""

import os
import shutil
import tempfile

import pytest

import pinlets_driver as ui

# Note 1's place and size in twips; the display has 96 dots to the inch, 15 twips to the pixel.
NOTE1_TWIPS = (-75, 1455, 3030, 1950)


@pytest.fixture
def weston(display, spawn, tmp_path, monkeypatch):
    # The compositor's socket lives in XDG_RUNTIME_DIR, whose path must leave room for it in a
    # Unix socket address (108 bytes): a short folder of its own.
    run = tempfile.mkdtemp(prefix="pinlets-run-")
    monkeypatch.setenv("XDG_RUNTIME_DIR", run)
    proc = spawn("weston", "--backend=headless-backend.so", "--socket=wayland-pinlets", "--idle-time=0", "--no-config")
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "wayland-pinlets")

    def listening():
        assert proc.poll() is None, "weston ended: " + (tmp_path / "spawn-0.log").read_text(errors="replace")
        return os.path.exists(socket)
    ui.wait_for(listening, 10, "the Wayland compositor")
    yield proc
    if proc.poll() is None:
        proc.terminate()
        proc.wait(5)
    shutil.rmtree(run)


def test_comes_up_on_x_in_a_wayland_session(notes, weston, launch, monkeypatch):
    (notes / "Note1.TXT").write_bytes(b"milk\r\n")
    monkeypatch.delenv("QT_QPA_PLATFORM")
    proc = launch(notes, env={"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": "wayland-pinlets"})

    def shown():
        assert proc.poll() is None, "the program ended before its control window came up on the X display"
        return ui.window_id(ui.CONTROL_TITLE, proc.pid)
    ui.wait_for(shown, 15, "the control window on the X display")
    note = ui.window_id("Pinlet Note 1", proc.pid)
    assert note, "note 1 is on the X display"
    assert ui.geometry(note) == tuple(t // 15 for t in NOTE1_TWIPS), "note 1 stands at its place"
    proc.terminate()
    assert proc.wait(10) == 0, "SIGTERM ends the program with status 0"
    assert (notes / "Note1.TXT").read_bytes() == b"milk\r\n"
