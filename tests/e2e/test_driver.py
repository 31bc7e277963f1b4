"""The driver's own services work on this machine: a print server that prints, a tray that
embeds, a window manager that manages, and nothing of the machine's own reached before."""

import os
import subprocess

import pinlets_driver as ui


def test_no_print_server_before_the_fixture(e2e_env):
    assert os.environ["CUPS_SERVER"] == str(e2e_env.sockets / "cups.sock")
    # Short and private wherever the checkout lies: room left in a Unix socket's 107 bytes.
    assert len(os.environ["CUPS_SERVER"]) < 64
    assert e2e_env.sockets.stat().st_mode & 0o777 == 0o700
    assert "is running" not in subprocess.run(["lpstat", "-r"], capture_output=True, text=True).stdout


def test_the_private_queue_prints_a_pdf(cups, tmp_path):
    expected = "pdffile" if os.geteuid() != 0 else cups.backend
    assert cups.backend == expected
    assert subprocess.run(["lpstat", "-d"], capture_output=True, text=True).stdout.strip() == \
        "system default destination: pinlets-pdf"
    page = tmp_path / "page.txt"
    page.write_text("hello from the driver\n")
    subprocess.run(["lp", "-t", "driver-page", str(page)], check=True, capture_output=True)
    [pdf] = cups.wait_pdfs(1)
    assert pdf.name.startswith("driver-page")
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
    assert "hello from the driver" in text
    cups.stop()
    assert "is running" not in subprocess.run(["lpstat", "-r"], capture_output=True, text=True).stdout
    assert not os.path.exists(os.environ["CUPS_SERVER"])


def test_the_tray_embeds_the_programs_icon(tray, notes, start_program):
    proc = start_program(notes)
    owner = ui.selection_owner("_NET_SYSTEM_TRAY_S0")
    assert owner is not None
    icon = ui.wait_for(lambda: ui.tray_icon_id(proc.pid), 10, "the program's icon in the tray")
    x, y, w, h = ui.geometry(icon)
    # trayer stands at the bottom right corner, 32 pixels high.
    assert x + w // 2 > 1180 and y + h // 2 > 992


def test_openbox_frames_the_control_window(openbox, notes, start_program):
    proc = start_program(notes)
    state = ui.wait_for(lambda: ui.window_property(proc.main, "WM_STATE"), 10, "WM_STATE")
    assert state[0] == 1  # NormalState
    assert ui.window_id(ui.CONTROL_TITLE, proc.pid) == proc.main


def test_a_close_request_reaches_the_window(notes, start_program):
    # The notice that New gives when note 1 is open and unused closes on a window manager's
    # close request, so the request is seen to arrive.
    proc = start_program(notes)
    ui.command(proc.main, "New")
    ui.wait_window("Pinlet Note 1", 5)
    ui.command(proc.main, "New")
    notice = ui.wait_window(ui.BOX_TITLE, 5)
    ui.send_close_request(notice)
    ui.wait_window_gone(notice, 5)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1"]
