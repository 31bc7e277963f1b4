"""Every Yes/No question of the program against every key a person might try on it: only Yes or
No answers, by its access key or Return on the default (or on No after Tab); Escape and the
window manager's close request leave the question standing. Each row is a fresh run in a folder
of its own where note 2 was edited; the row checks the program and every note file.

  exit     Exit's "Do you want to save all open pinlets ?"
  restore  the tray's "Do you want to restore the Pinlets window ? ..."
  anyway   "These Pinlets could not be saved ... Do you want to exit anyway ?"

Outcomes:
  saved       the program ends; the edited note 2 is saved; the colour file is written
  discarded   the program ends; note 2 keeps its old text; the colour file is written
  restored    the control window is back; no file is touched
  exit-asked  Exit asks its own question (answered No here: as discarded)
  lost        the program ends with note 3 unsaved; note 2 saved; the colour file written
  kept        the program runs on with note 3 on the screen; no colour file yet
  ignored     the question is still there and nothing changed; Yes then answers it
"""

import pytest

import pinlets_driver as ui

KEYS = [("Escape",), ("close",), ("alt+y",), ("alt+n",), ("Return",), ("Tab", "Return")]
OUTCOMES = {
    "exit": ["ignored", "ignored", "saved", "discarded", "saved", "discarded"],
    "restore": ["ignored", "ignored", "restored", "exit-asked", "restored", "exit-asked"],
    "anyway": ["ignored", "ignored", "lost", "kept", "lost", "kept"],
}
# What Yes leads to for each question, once an ignored key has been tried.
YES = {"exit": "saved", "restore": "restored", "anyway": "lost"}


def rows(question):
    return [pytest.param(keys, outcome, id="-".join(keys)) for keys, outcome in zip(KEYS, OUTCOMES[question])]


@pytest.fixture
def edited(notes, tray, start_program):
    """The program in a folder of notes 2 and 3, with note 2 edited and not yet saved."""
    def start(question):
        (notes / "Note2.TXT").write_bytes(b"two\r\n")
        (notes / "Note3.TXT").write_bytes(b"three\r\n")
        if question == "anyway":
            # The "exit anyway" question needs a note that cannot be saved.
            (notes / "Note3.TXT").chmod(0o444)
        proc = start_program(notes)
        ui.click_into_note(2)
        ui.type_text(" more")
        return proc
    return start


def reach(question, proc):
    """Brings up QUESTION and gives its box's window id."""
    if question in ("exit", "anyway"):
        ui.click_button(proc.main, "Exit")
        if question == "anyway":
            ui.answer_box("alt+y")
    else:
        ui.click_icon(proc.pid)
        ui.wait_window_gone(proc.main, 5)
        ui.click_icon(proc.pid)
    return ui.wait_window(ui.BOX_TITLE, 5)


def press_on(box, keys):
    ui.focus(box)
    for key in keys:
        if key == "close":
            ui.send_close_request(box)
        else:
            ui.keys(key)


def check_outcome(notes, proc, box, outcome):
    expected = ["Note2.TXT", "Note3.TXT"]
    if outcome in ("saved", "discarded", "lost", "exit-asked"):
        expected.insert(0, "Note12.TXT")
    if outcome in ("saved", "discarded", "lost"):
        assert proc.wait(10) == 0, "the program ends"
        assert (notes / "Note12.TXT").read_bytes() == b"\r\n", "the colour file is written"
        assert (notes / "Note2.TXT").read_bytes() == (b"two\r\n" if outcome == "discarded" else b"two more\r\n")
    elif outcome == "restored":
        ui.wait_window(ui.CONTROL_TITLE, 5)
        assert not ui.viewable(box), "the question is gone"
        assert proc.poll() is None, "the program runs"
        assert ui.shown_notes(proc.pid) == ["Pinlet Note 2", "Pinlet Note 3"], "the notes are still shown"
        assert (notes / "Note2.TXT").read_bytes() == b"two\r\n", "note 2 is not saved"
    elif outcome == "exit-asked":
        ui.wait_window_gone(box, 5)
        ui.answer_box("alt+n")
        assert proc.wait(10) == 0, "the program ends"
        assert (notes / "Note2.TXT").read_bytes() == b"two\r\n", "note 2 keeps its old text"
        assert (notes / "Note12.TXT").read_bytes() == b"\r\n", "the colour file is written"
    elif outcome == "kept":
        ui.wait_window_gone(box, 5)
        assert proc.poll() is None, "the program runs"
        assert ui.shown_notes(proc.pid) == ["Pinlet Note 3"], "the unsaved note 3 is still shown"
        assert (notes / "Note2.TXT").read_bytes() == b"two more\r\n", "note 2 is saved"
    assert (notes / "Note3.TXT").read_bytes() == b"three\r\n", "Note3.TXT is as it was"
    assert ui.folder_entries(notes) == expected, "no other file appears"


def run_row(question, keys, outcome, notes, edited):
    proc = edited(question)
    box = reach(question, proc)
    press_on(box, keys)
    if outcome == "ignored":
        # The box must stand for as long as those keys could take to act, and its Yes must
        # still be what answers it.
        ui.shown_for(lambda: ui.window_id(ui.BOX_TITLE) == box, 0.7, "the question is still there")
        assert proc.poll() is None, "the program runs"
        if question == "anyway":
            assert (notes / "Note2.TXT").read_bytes() == b"two more\r\n", "note 2 was saved by Exit's Yes"
            assert ui.shown_notes(proc.pid) == ["Pinlet Note 3"], "note 3 is still shown"
        else:
            assert (notes / "Note2.TXT").read_bytes() == b"two\r\n", "note 2 is not saved yet"
        assert not (notes / "Note12.TXT").exists(), "no colour file yet"
        press_on(box, ["alt+y"])
        outcome = YES[question]
    check_outcome(notes, proc, box, outcome)


@pytest.mark.parametrize("keys, outcome", rows("exit"))
def test_exit_question(keys, outcome, notes, edited):
    run_row("exit", keys, outcome, notes, edited)


@pytest.mark.parametrize("keys, outcome", rows("restore"))
def test_restore_question(keys, outcome, notes, edited):
    run_row("restore", keys, outcome, notes, edited)


@pytest.mark.parametrize("keys, outcome", rows("anyway"))
def test_exit_anyway_question(keys, outcome, notes, edited):
    run_row("anyway", keys, outcome, notes, edited)


def test_how_each_question_shows(notes, edited):
    """The restore question on one line, as wide as it needs (more than the 500 pixels at which
    a message box would wrap it) and as tall as Exit's one-line question; the "exit anyway"
    question on its own five lines, so taller."""
    proc = edited("anyway")
    box = reach("restore", proc)
    _, _, restore_w, restore_h = ui.geometry(box)
    press_on(box, ["alt+y"])
    ui.wait_window(ui.CONTROL_TITLE, 5)
    box = reach("exit", proc)
    _, _, _, exit_h = ui.geometry(box)
    press_on(box, ["alt+y"])
    ui.wait_window_gone(box, 5)
    box = ui.wait_window(ui.BOX_TITLE, 5)
    _, _, _, anyway_h = ui.geometry(box)
    press_on(box, ["alt+y"])
    assert proc.wait(10) == 0
    assert restore_w > 500, "the restore question's box is wider than 500 pixels"
    assert restore_h == exit_h, "the restore question is one line: as tall as Exit's"
    assert anyway_h > exit_h + 30, "the exit anyway question keeps its line breaks"
