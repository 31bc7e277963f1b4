"""A session's restart starts the program on the same notes folder: at a checkpoint the
program gives the session manager a restart command that names the program and the notes
folder by their absolute paths and the session's client ID, with the hint to restart it if it
was running, and that command, run from any folder, shows the same notes. A folder whose name
cannot reach the session manager whole (not text in the locale, or beyond ASCII, which Qt's
session code cuts short) is not named: Qt's own command is left in place. The session manager
is the scripted one of test_logout_cancelled.py."""

import os

import pytest

import pinlets_driver as ui
from test_logout_cancelled import session  # noqa: F401 (the fixture)

RESTART_IF_RUNNING = 0


def client_ids(session):
    return [line.split(" ", 1)[1] for line in session.events() if line.startswith("client-id ")]


def checkpoint(session):
    """Asks for a checkpoint and gives the restart command and hint the program set for it."""
    before = len(session.events())
    session.order_and_wait("checkpoint", "save-done 1")
    session.order("complete")
    new = session.events()[before:]
    commands = [line.split("\t")[1:] for line in new if line.split("\t")[0] == "restart-command"]
    hints = [int(line.split(" ")[1]) for line in new if line.startswith("restart-hint ")]
    assert commands and hints, f"no restart command or hint was set at the checkpoint: {new}"
    return commands[-1], hints[-1]


@pytest.mark.parametrize("name", ["notes", "my notes"], ids=["plain", "with a space"])
def test_restart_names_the_notes_folder(name, tmp_path, session, pinlets_path, start_program):
    folder = tmp_path / name
    folder.mkdir()
    (folder / "Note1.TXT").write_bytes(b"known text\r\n")
    started_in, restarted_in = tmp_path / "started-in", tmp_path / "restarted-in"
    started_in.mkdir()
    restarted_in.mkdir()

    proc = start_program(started_in, "-f", os.path.join("..", name))
    ui.wait_window("Pinlet Note 1", 5, proc.pid)
    ui.wait_for(lambda: client_ids(session), 10, "the program to register with the session manager")
    client = client_ids(session)[0]
    command, hint = checkpoint(session)
    assert command == [pinlets_path, "-f", str(folder.resolve()), "-session", client]
    assert hint == RESTART_IF_RUNNING
    session.order("die")
    assert proc.wait(10) == 0, "the session's end ends the program"

    # The session manager's restart, from a working folder of its own.
    proc = start_program(restarted_in, *command[1:])
    ui.wait_for(lambda: len(client_ids(session)) == 2, 10, "the restarted program to register")
    assert client_ids(session)[1] == client, "the restarted program takes up the same client ID"
    ui.click_into_note(1, proc.pid)
    ui.type_text(" again")
    assert ui.exit_with(proc.main, proc, "alt+y") == 0
    assert (folder / "Note1.TXT").read_bytes() == b"known text again\r\n", \
        "note window 1 held the note of the same folder"
    assert ui.folder_entries(restarted_in) == [] and ui.folder_entries(started_in) == [], \
        "nothing is made in the working folders"


@pytest.mark.parametrize("name", [b"notes\xff", "nötes ☃".encode()], ids=["not text", "beyond ASCII"])
def test_folder_that_cannot_be_named_keeps_qts_restart(name, tmp_path, session, pinlets_path, start_program):
    folder = tmp_path / os.fsdecode(name)
    folder.mkdir()
    proc = start_program(folder)
    ui.wait_for(lambda: client_ids(session), 10, "the program to register with the session manager")
    client = client_ids(session)[0]
    command, _ = checkpoint(session)
    assert "-f" not in command, "no folder is named"
    assert command[0] == pinlets_path and command[1] == "-session" and command[2].startswith(client + "_"), \
        f"Qt's own restart command: {command}"
    session.order("die")
    assert proc.wait(10) == 0
