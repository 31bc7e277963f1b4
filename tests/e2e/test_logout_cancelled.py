"""A logout that may still be cancelled: when the session manager asks for the user's data, the
program saves every shown note and the colour code without a question and keeps running with
every window as it was; a cancelled logout leaves it working, a checkpoint is the same, and only
the session's end itself ends the program. The session manager is a scripted XSMP one
(tests/support/sessionmanagerstub.cpp, path in $PINLETS_SESSIONMANAGERSTUB) that the program
reaches through SESSION_MANAGER."""

import fcntl
import os
import subprocess
import types

import pytest

import pinlets_driver as ui

BLUE_SWATCH = (192, 255, 255)


@pytest.fixture
def session(tmp_path, monkeypatch):
    """The session manager: .order(word) tells it what to do, .count(event) how many times it
    has reported EVENT ("registered", "save-done 1", "interact-request", ...), .events() every
    line it has reported so far."""
    stub = os.environ.get("PINLETS_SESSIONMANAGERSTUB")
    if not stub:
        pytest.fail("PINLETS_SESSIONMANAGERSTUB is not set")
    address, events = tmp_path / "session-address", tmp_path / "session-events"
    with open(events, "wb") as out:
        proc = subprocess.Popen([stub, str(address)], stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
    ui.wait_for(lambda: address.exists() and address.read_text().strip(), 10, "the session manager to listen")
    monkeypatch.setenv("SESSION_MANAGER", address.read_text().strip())

    def reported():
        return events.read_text(errors="replace").splitlines()

    def count(event):
        return reported().count(event)

    def order(word):
        proc.stdin.write(word.encode() + b"\n")
        proc.stdin.flush()

    def order_and_wait(word, event):
        before = count(event)
        order(word)
        ui.wait_for(lambda: count(event) > before, 10, f'"{event}" after "{word}"')

    yield types.SimpleNamespace(count=count, events=reported, order=order, order_and_wait=order_and_wait)
    proc.stdin.close()
    if proc.poll() is None:
        proc.terminate()
        proc.wait(5)


def no_question():
    return not ui.windows(ui.BOX_TITLE)


def test_logout_cancelled_then_carried_out(notes, tray, session, start_program):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    (notes / "Note12.TXT").write_bytes(b"e\r\n")
    proc = start_program(notes)
    ui.wait_for(lambda: session.count("registered"), 10, "the program to register with the session manager")
    ui.click_button(proc.main, "New")
    ui.wait_window("Pinlet Note 1")
    ui.click_into_note(1)
    ui.type_text("typed before the logout")
    ui.click_into_note(2)
    ui.type_text(" edited")
    ui.click_button(proc.main, "Choose Color")
    ui.click_colour_option(BLUE_SWATCH)
    ui.click_colour_ok()

    # The logout's request for data: everything shown is saved, nothing is asked, nothing closes.
    session.order_and_wait("logout", "save-done 1")
    assert (notes / "Note1.TXT").read_bytes() == b"typed before the logout\r\n", "the new note is saved"
    assert (notes / "Note2.TXT").read_bytes() == b"two edited\r\n", "the edited note is saved"
    assert (notes / "Note12.TXT").read_bytes() == b"b\r\n", "the colour code in force is saved"
    assert no_question(), "no question is asked"
    assert session.count("interact-request") == 0, "the program did not ask the session manager for a dialog"
    assert proc.poll() is None, "the program is still running"
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "its notes are still shown"
    assert ui.window_id(ui.CONTROL_TITLE) == proc.main, "its control window is still shown"

    # The user cancels the logout: the program goes on as before.
    session.order("cancel")
    ui.shown_for(lambda: proc.poll() is None, 1.0, "the cancelled logout leaves the program running")
    ui.click_into_note(1)
    ui.type_text(" and after")

    # A checkpoint, with no logout, saves the same way.
    session.order_and_wait("checkpoint", "save-done 1")
    session.order("complete")
    assert (notes / "Note1.TXT").read_bytes() == b"typed before the logout and after\r\n", \
        "the checkpoint saved what was typed after the cancel"
    assert proc.poll() is None, "the program is still running after the checkpoint"
    assert no_question(), "still no question"

    # The logout that goes through: the data request, then the session's end ends the program.
    ui.click_into_note(2)
    ui.type_text(" twice")
    session.order_and_wait("logout", "save-done 1")
    session.order("die")
    assert proc.wait(10) == 0, "the session's end ends the program with status 0"
    assert no_question(), "no question was asked at the end"
    assert (notes / "Note2.TXT").read_bytes() == b"two edited twice\r\n", "the last edit is saved"
    assert (notes / "Note1.TXT").read_bytes() == b"typed before the logout and after\r\n", "note 1 keeps its text"
    assert (notes / "Note12.TXT").read_bytes() == b"b\r\n", "the colour code stays"
    with open(ui.lock_path(notes), "rb") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            pytest.fail("the program did not give the folder back: its lock is still held")
