"""A notes folder with something odd in it (a FIFO, links to devices, a device node, a huge
file, an unreadable file, a file writable only through a group, a folder name that is not
UTF-8): the program starts, New passes over the odd slot, Save All and Exit save the edits
without a message and leave the odd thing exactly as it was."""

import os
import shutil
import stat
import subprocess
from pathlib import Path

import pytest

import pinlets_driver as ui

QUESTION = ["Kestrow Software", "Do you want to save all open pinlets ?"]


def table_rows():
    rows = []
    for line in (Path(__file__).parent / "faults" / "odd_files.table").read_text().splitlines():
        if line and not line.startswith("#"):
            row, runs_as, new_slot = line.split()
            rows.append(pytest.param(row, runs_as, int(new_slot), id=row))
    return rows


def device_numbers(path):
    rdev = os.stat(path).st_rdev
    return os.major(rdev), os.minor(rdev)


@pytest.mark.parametrize("row, runs_as, new_slot", table_rows())
def test_odd_file(row, runs_as, new_slot, tmp_path, start_program, boxes):
    root = os.geteuid() == 0
    if runs_as == "unprivileged":
        runs_as = "nobody" if root else "me"
    if runs_as != "me" and not root:
        pytest.skip("this row needs root to set up")
    if row == "device_links" and root and os.environ.get("PINLETS_E2E_OWN_MOUNTS") == "1":
        # As root a faulty save could replace the system's /dev/null through the link; in this
        # test's own mount namespace the devices are mount points, which no rename can replace.
        for device in ("/dev/null", "/dev/zero"):
            subprocess.run(["mount", "--bind", device, device], check=True)

    notes = tmp_path / (os.fsdecode(b"caf\xe9") if row == "non_utf8_folder" else "notes")
    notes.mkdir()
    (notes / "Note1.TXT").write_bytes(b"first\r\n")
    (notes / "Note2.TXT").write_bytes(b"second\r\n")
    odd = []
    if row == "fifo":
        os.mkfifo(notes / "Note3.TXT")
        odd = ["Note3.TXT"]
    elif row == "device_links":
        (notes / "Note3.TXT").symlink_to("/dev/null")
        (notes / "Note4.TXT").symlink_to("/dev/zero")
        odd = ["Note3.TXT", "Note4.TXT"]
    elif row == "device_node":
        os.mknod(notes / "Note3.TXT", 0o644 | stat.S_IFCHR, os.makedev(1, 3))
        odd = ["Note3.TXT"]
    elif row == "sparse_17mib":
        open(notes / "Note3.TXT", "wb").close()
        os.truncate(notes / "Note3.TXT", 17 * 1024 * 1024)
        odd = ["Note3.TXT"]
    elif row == "write_only":
        (notes / "Note3.TXT").write_bytes(b"hidden\r\n")
        if runs_as == "nobody":
            for path in (notes, *notes.iterdir()):
                shutil.chown(path, "nobody", "nogroup")
        (notes / "Note3.TXT").chmod(0o200)
        odd = ["Note3.TXT"]
    elif row == "group_writable":
        # Only the group "users" may write the folder and the notes, and nobody is in it only
        # as a supplementary group.
        for path in (notes, notes / "Note1.TXT", notes / "Note2.TXT"):
            shutil.chown(path, "root", "users")
        notes.chmod(0o775)
        (notes / "Note1.TXT").chmod(0o664)
        (notes / "Note2.TXT").chmod(0o664)

    wrapper = {"me": [], "root": [],
               "nobody": ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"],
               "nobody+users": ["setpriv", "--reuid=nobody", "--regid=nogroup", "--groups=users"]}[runs_as]
    if runs_as.startswith("nobody"):
        # The program, run as nobody, must reach its folder, write the box record and have a
        # home and runtime folder of its own.
        ui.let_others_through(tmp_path)
        boxes.log.chmod(0o666)
        for path in (os.environ["HOME"], os.environ["XDG_RUNTIME_DIR"]):
            shutil.chown(path, "nobody", "nogroup")
    # The probe is loaded into the program only, never into the wrapper.
    wrapper += ["env", *(f"{k}={v}" for k, v in boxes.env.items())]

    def assert_odd_left_alone(when):
        if row == "fifo":
            assert (notes / "Note3.TXT").is_fifo() and (notes / "Note4.TXT").is_fifo(), \
                f"{when}: Note3.TXT and Note4.TXT are still FIFOs"
        elif row == "device_links":
            assert os.readlink(notes / "Note3.TXT") == "/dev/null", f"{when}: Note3.TXT still links to /dev/null"
            assert os.readlink(notes / "Note4.TXT") == "/dev/zero", f"{when}: Note4.TXT still links to /dev/zero"
            assert Path("/dev/null").is_char_device() and Path("/dev/zero").is_char_device()
            assert [device_numbers("/dev/null"), device_numbers("/dev/zero")] == [(1, 3), (1, 5)], \
                f"{when}: /dev/null and /dev/zero are still the devices"
        elif row == "device_node":
            path = notes / "Note3.TXT"
            assert path.is_char_device() and device_numbers(path) == (1, 3), \
                f"{when}: Note3.TXT is still the device node"
        elif row == "sparse_17mib":
            path = notes / "Note3.TXT"
            assert path.stat().st_size == 17825792, f"{when}: Note3.TXT still has its 17 MiB"
            with open(path, "rb") as f:
                assert all(not any(block) for block in iter(lambda: f.read(1 << 20), b"")), \
                    f"{when}: and holds only zeros"
        elif row == "write_only":
            path = notes / "Note3.TXT"
            assert stat.S_IMODE(path.stat().st_mode) == 0o200, f"{when}: Note3.TXT stays write-only"
            # Its owner may read it only after giving it the read bit back for a moment.
            if not root:
                path.chmod(0o600)
            seen = path.read_bytes()
            if not root:
                path.chmod(0o200)
            assert seen == b"hidden\r\n", f"{when}: the write-only Note3.TXT is untouched"
        elif row == "group_writable":
            assert stat.S_IMODE((notes / "Note1.TXT").stat().st_mode) == 0o664, f"{when}: Note1.TXT keeps its mode"
        elif row == "non_utf8_folder":
            assert os.path.isdir(os.path.join(os.fsencode(tmp_path), b"caf\xe9")), f"{when}: the folder keeps its name"

    def entries(*extra):
        return sorted(["Note1.TXT", "Note2.TXT", f"Note{new_slot}.TXT", *odd, *extra])

    def assert_no_box(what):
        box = ui.box_within(2)
        if box:
            lines = boxes.next()
            ui.answer_box("Return")
            pytest.fail(f"{what}, but a message box says {lines}")

    proc = start_program(notes, wrapper=wrapper)
    ui.wait_window("Pinlet Note 2")
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "the notes are shown, the odd slot is not"
    if row == "fifo":
        os.mkfifo(notes / "Note4.TXT")
        odd.append("Note4.TXT")
    ui.click_into_note(1)
    ui.type_text(" one")
    ui.command(proc.main, "New")
    ui.wait_note_for_typing(new_slot)
    ui.type_text("new")
    ui.command(proc.main, "Save All")
    assert_no_box("Save All says nothing")
    ui.wait_no_notes(proc.pid)
    assert (notes / "Note1.TXT").read_bytes() == b"first one\r\n", "Note1.TXT holds the edit"
    assert (notes / "Note2.TXT").read_bytes() == b"second\r\n", "Note2.TXT is as it was"
    assert (notes / f"Note{new_slot}.TXT").read_bytes() == b"new\r\n", "the new note is saved"
    assert_odd_left_alone("after Save All")
    assert ui.folder_entries(notes) == entries(), "nothing else is in the folder after Save All"

    ui.command(proc.main, "Restore")
    ui.wait_window(f"Pinlet Note {new_slot}")
    assert ui.shown_notes(proc.pid) == sorted(["Pinlet Note 1", "Pinlet Note 2", f"Pinlet Note {new_slot}"],
                                              key=lambda t: int(t.split()[-1])), \
        "Restore shows the notes, not the odd slot"
    ui.command(proc.main, "Exit")
    assert boxes.next() == QUESTION, "Exit asks first"
    ui.answer_box("alt+y")
    assert_no_box("Exit saves without a message")
    assert proc.wait(10) == 0, "the program ends normally"
    assert (notes / "Note1.TXT").read_bytes() == b"first one\r\n", "Note1.TXT still holds the edit"
    assert (notes / f"Note{new_slot}.TXT").read_bytes() == b"new\r\n", "the new note is still saved"
    assert (notes / "Note12.TXT").read_bytes() == b"\r\n", "the colour file is written"
    assert_odd_left_alone("after Exit")
    assert ui.folder_entries(notes) == entries("Note12.TXT"), "nothing else is in the folder after Exit"
