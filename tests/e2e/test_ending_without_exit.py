"""Ending without Exit loses nothing: a signal to stop, or the display going away, saves every
shown note and the colour code without asking."""

import signal

import pytest

import pinlets_driver as ui


@pytest.fixture
def folder(notes):
    (notes / "Note12.TXT").write_bytes(b"d\r\n")
    (notes / "Note5.TXT").write_bytes(b"hidden note file\r\n")
    return notes


def new_note_typed(proc, text):
    ui.click_button(proc.main, "New")
    ui.wait_note_for_typing(1)
    ui.type_text(text)


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT], ids=lambda s: s.name)
def test_a_signal_saves_without_asking(sig, folder, start_program):
    proc = start_program(folder)
    new_note_typed(proc, f"typed before {sig.name}")
    proc.send_signal(sig)
    assert proc.wait(10) == 0, f"{sig.name} ends the program"
    assert (folder / "Note1.TXT").read_bytes() == f"typed before {sig.name}\r\n".encode(), "the typed note is saved"
    assert (folder / "Note12.TXT").read_bytes() == b"d\r\n", "the colour code is kept"
    assert (folder / "Note5.TXT").read_bytes() == b"hidden note file\r\n", "the other note is left alone"


def test_the_display_going_away_saves(folder, display, start_program):
    proc = start_program(folder)
    new_note_typed(proc, "typed before the display went away")
    display.terminate()
    proc.wait(10)
    assert (folder / "Note1.TXT").read_bytes() == b"typed before the display went away\r\n"
    assert (folder / "Note12.TXT").read_bytes() == b"d\r\n", "the colour code is kept"
