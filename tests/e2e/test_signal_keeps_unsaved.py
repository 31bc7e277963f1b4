"""A signal to stop while a note cannot be written: the note's text is kept in its record, the
program ends with a failure status and names the note and where its text went, and the next
start shows that text. A signal while Exit's question is open ends the program the same way,
and the question's box goes unanswered. With every note saved, a signal ends the program as
Exit does."""

import re
import signal

import pytest

import pinlets_driver as ui


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT], ids=lambda s: s.name)
def test_signal_with_a_note_that_cannot_be_saved(sig, notes, start_program):
    (notes / "Note3.TXT").write_bytes(b"locked\r\n")
    (notes / "Note3.TXT").chmod(0o444)
    (notes / "Note5.TXT").write_bytes(b"five\r\n")
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 3")
    ui.click_into_note(3)
    ui.type_text(" edit")
    ui.click_into_note(5)
    ui.type_text(" more")
    proc.send_signal(sig)
    status = proc.wait(10)
    assert status != 0, "a signal with an unsaved note ends with a failure status"
    assert re.search(r"Pinlet 3 could not be saved to Note3.TXT.*kept in " + re.escape(str(ui.record_path(notes, 3))),
                     proc.log.read_text(errors="replace")), "standard error names the note and its record"
    assert (notes / "Note3.TXT").read_bytes() == b"locked\r\n", "the read-only file is unchanged"
    assert (notes / "Note5.TXT").read_bytes() == b"five more\r\n", "the other note was saved"
    assert re.search(rb"locked edit\r$", ui.record_path(notes, 3).read_bytes(), re.M), \
        "the record holds the typed text"

    # Note3.TXT is still read-only at the next start: the kept text takes the first free slot.
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 1", 5)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 3", "Pinlet Note 5"]
    assert (notes / "Note1.TXT").read_bytes() == b"locked edit\r\n", "the kept text is in Note1.TXT"
    assert (notes / "Note3.TXT").read_bytes() == b"locked\r\n", "Note3.TXT still holds its own text"
    assert ui.record_files(notes) == [], "no record is left"
    ui.exit_with(proc.main, proc, "alt+n")


def test_signal_with_every_note_saved_ends_as_exit_does(notes, start_program):
    proc = start_program(notes)
    ui.command(proc.main, "New")
    ui.wait_note_for_typing(1)
    ui.type_text("saved")
    proc.terminate()
    assert proc.wait(10) == 0, "SIGTERM with every note saved ends with status 0"
    assert (notes / "Note1.TXT").read_bytes() == b"saved\r\n"


@pytest.mark.parametrize("question", ["save all", "exit anyway"])
def test_sigterm_while_exit_asks(question, notes, start_program):
    (notes / "Note3.TXT").write_bytes(b"locked\r\n")
    (notes / "Note3.TXT").chmod(0o444)
    (notes / "Note5.TXT").write_bytes(b"five\r\n")
    proc = start_program(notes)
    ui.click_into_note(3)
    ui.type_text(" edit")
    ui.click_into_note(5)
    ui.type_text(" more")
    record = ui.record_path(notes, 3)
    ui.wait_for(lambda: record.exists() and re.search(rb"locked edit\r$", record.read_bytes(), re.M), 10,
                "the typing in note 3 to be in its record")
    ui.command(proc.main, "Exit")
    if question == "exit anyway":
        ui.answer_box("alt+y")
    box = ui.wait_window(ui.BOX_TITLE, 10)
    proc.terminate()
    assert proc.wait(10) == 1, "the signal ends the program with status 1: note 3 could not be saved"
    assert not ui.viewable(box), "the question went unanswered with the program"
    assert re.search(rb"locked edit\r$", record.read_bytes(), re.M), "the record still holds the typed text"
    assert (notes / "Note3.TXT").read_bytes() == b"locked\r\n", "the read-only file is unchanged"
    assert (notes / "Note5.TXT").read_bytes() == b"five more\r\n", "the other note was saved"
