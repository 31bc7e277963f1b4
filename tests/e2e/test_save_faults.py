"""A save that cannot be completed is never reported as done and never costs the old file.
Note 1 (19,200 bytes) and note 2 are edited; Save All names note 1 with the real reason, keeps
it open and leaves Note1.TXT as it was while note 2 is saved; Exit asks whether to exit anyway,
again naming note 1, and after Yes the program ends normally with Note1.TXT still untouched
and no temporary file left behind. Rows whose fault hits Note12.TXT change the colour and exit:
the colour file stays as it was, and the user is told why. In "swap:" rows someone replaces
Note1.TXT after start-up by a FIFO or a link to a device, which must stay exactly that."""

import os
import re
import subprocess
from pathlib import Path

import pytest

import pinlets_driver as ui

QUESTION = ["Kestrow Software", "Do you want to save all open pinlets ?"]


def table_rows(name):
    """The rows of a table in faults/: lists of words, the last column the rest of the line."""
    rows = []
    for line in (Path(__file__).parent / "faults" / name).read_text().splitlines():
        if line and not line.startswith("#"):
            row, fault, rest = line.split(None, 2)
            rows.append(pytest.param(fault, rest.strip(), id=row))
    return rows


def assert_box_names(lines, file, reason):
    """The box is the program's and has a line naming FILE together with REASON ("-": any)."""
    reason = "" if reason == "-" else reason
    assert lines[0] == "Kestrow Software", lines
    assert any(file in line and reason in line for line in lines[1:]), \
        f'no line naming {file} and "{reason}" in {lines}'


def same_bytes(want, path):
    return path.is_file() and not path.is_symlink() and path.read_bytes() == want


def fill_disk(ballast, leave):
    """Writes zeros into BALLAST until the disk is full, then gives LEAVE bytes back."""
    with open(ballast, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
    os.truncate(ballast, os.path.getsize(ballast) - leave)


@pytest.fixture
def full_disk(notes):
    """The notes folder is a small tmpfs, in this test's own mount namespace."""
    if os.environ.get("PINLETS_E2E_OWN_MOUNTS") != "1":
        pytest.skip("mounting a small tmpfs needs root")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "pinlets-full", str(notes)], check=True)
    yield notes
    subprocess.run(["umount", "-l", str(notes)], check=True)


@pytest.mark.parametrize("fault, reason", table_rows("save_faults.table"))
def test_save_fault(fault, reason, request, notes, tmp_path, start_program, boxes, faultshim_path):
    note1 = b"".join(b"line %03d of a note too long for the space left\r\n" % i for i in range(1, 401))
    assert len(note1) == 19200
    extra = []
    env = dict(boxes.env, PINLETS_FAULT=fault)
    if fault == "tmpfs":
        request.getfixturevalue("full_disk")
    else:
        env["LD_PRELOAD"] += ":" + faultshim_path
    (notes / "Note1.TXT").write_bytes(note1)
    (notes / "Note2.TXT").write_bytes(b"second\r\n")
    if fault == "tmpfs":
        # Room for note 2 and the colour file, not for a second copy of note 1 beside the old one.
        fill_disk(notes / "ballast", 12 * 1024)
        extra = ["ballast"]

    if fault.endswith(":Note12.TXT"):
        # Exit must leave the colour file as it was when the new colour code cannot be written.
        (notes / "Note12.TXT").write_bytes(b"d\r\n")
        proc = start_program(notes, env=env)
        ui.command(proc.main, "Choose Color")
        ui.click_colour_option(ui.ORANGE_SWATCH)
        ui.click_colour_ok()
        ui.click_into_note(2)
        ui.type_text(" two")
        ui.command(proc.main, "Exit")
        assert boxes.next() == QUESTION, "Exit asks first"
        ui.answer_box("alt+y")
        assert_box_names(boxes.next(), "Note12.TXT", reason)
        ui.answer_box("Return")
        assert proc.wait(10) == 0, "the program ends"
        assert re.search(r"^faultshim: .*Note12\.TXT", proc.log.read_text(errors="replace"), re.M), \
            "the fault was really made"
        assert (notes / "Note12.TXT").read_bytes() == b"d\r\n", "Note12.TXT is as it was"
        assert same_bytes(note1, notes / "Note1.TXT"), "Note1.TXT is as it was"
        assert (notes / "Note2.TXT").read_bytes() == b"second two\r\n", "Note2.TXT holds the edit"
        assert ui.folder_entries(notes) == ["Note1.TXT", "Note12.TXT", "Note2.TXT"], "no temporary file is left"
        return

    proc = start_program(notes, env=env)
    ui.wait_window("Pinlet Note 2")
    device = "/dev/null"
    if fault == "swap:fifo":
        (notes / "Note1.TXT").unlink()
        os.mkfifo(notes / "Note1.TXT")
    elif fault == "swap:device":
        if os.geteuid() == 0:
            # A device node of the test's own: a faulty save can never hit the system's /dev/null.
            device = str(tmp_path / "null-device")
            os.mknod(device, 0o600 | 0o020000, os.makedev(1, 3))
        (notes / "Note1.TXT").unlink()
        (notes / "Note1.TXT").symlink_to(device)

    def assert_note1_kept(when):
        path = notes / "Note1.TXT"
        if fault == "swap:fifo":
            assert path.is_fifo(), f"Note1.TXT is still a FIFO {when}"
        elif fault == "swap:device":
            assert os.readlink(path) == device, f"Note1.TXT still links to the device {when}"
            assert Path(device).is_char_device(), f"and that is still a character device {when}"
        else:
            assert same_bytes(note1, path), f"Note1.TXT is as it was {when}"

    ui.click_into_note(1)
    ui.type_text(" one")
    ui.click_into_note(2)
    ui.type_text(" two")
    ui.command(proc.main, "Save All")
    assert_box_names(boxes.next(), "Note1.TXT", reason)
    ui.answer_box("Return")
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1"], "note 1 stays open, note 2 is saved and closed"
    assert_note1_kept("after Save All")
    assert (notes / "Note2.TXT").read_bytes() == b"second two\r\n", "Note2.TXT holds the edit"
    assert ui.folder_entries(notes) == sorted(["Note1.TXT", "Note2.TXT", *extra]), \
        "no temporary file is left after Save All"
    if fault != "tmpfs" and not fault.startswith("swap:"):
        assert re.search(r"^faultshim: .*Note1\.TXT", proc.log.read_text(errors="replace"), re.M), \
            "the fault was really made"

    ui.command(proc.main, "Exit")
    assert boxes.next() == QUESTION, "Exit asks first"
    ui.answer_box("alt+y")
    assert_box_names(boxes.next(), "Note1.TXT", reason)
    ui.answer_box("alt+y")
    assert proc.wait(10) == 0, "the program ends normally after Yes to exit anyway"
    assert_note1_kept("after Exit")
    assert (notes / "Note2.TXT").read_bytes() == b"second two\r\n", "Note2.TXT still holds the edit"
    assert (notes / "Note12.TXT").read_bytes() == b"\r\n", "the colour file is written"
    assert ui.folder_entries(notes) == sorted(["Note1.TXT", "Note12.TXT", "Note2.TXT", *extra]), \
        "no temporary file is left after Exit"
