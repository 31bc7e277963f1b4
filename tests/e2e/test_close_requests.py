"""A window manager's close (its close box, Alt+F4) never takes a note or the colour chooser off
the screen and never answers a question; it still closes a notice. First the bare
WM_DELETE_WINDOW message with no window manager, then openbox with its stock Alt+F4."""

import pinlets_driver as ui

BLUE_SWATCH = (192, 255, 255)
GREEN_SWATCH = (192, 255, 192)


def stays(title, seconds=0.7):
    ui.shown_for(lambda: ui.window_id(title) is not None, seconds, f'"{title}" is still on the screen')


def test_close_request_without_window_manager(notes, start_program):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    proc = start_program(notes)
    ui.click_into_note(2)
    ui.type_text(" more")
    ui.send_close_request(ui.window_id("Pinlet Note 2"))
    stays("Pinlet Note 2")
    # What is typed next still goes into the note, and Save All saves all of it.
    ui.click_into_note(2)
    ui.type_text(" again")
    ui.click_button(proc.main, "Save All")
    ui.wait_no_notes()
    assert (notes / "Note2.TXT").read_bytes() == b"two more again\r\n"

    # A notice (New twice: the second finds note 1 unused) closes with Escape or the request.
    ui.click_button(proc.main, "New")
    ui.wait_window("Pinlet Note 1", 5)
    ui.click_button(proc.main, "New")
    ui.answer_box("Escape")
    ui.click_button(proc.main, "New")
    notice = ui.wait_window(ui.BOX_TITLE, 5)
    ui.send_close_request(notice)
    ui.wait_window_gone(notice, 5)
    assert proc.poll() is None, "the program runs on after the notice"

    ui.click_button(proc.main, "Choose Color")
    ui.click_colour_option(BLUE_SWATCH)
    ui.send_close_request(ui.wait_window("Choose Color", 5))
    stays("Choose Color")
    ui.click_colour_ok()

    ui.click_button(proc.main, "Exit")
    question = ui.wait_window(ui.BOX_TITLE, 5)
    assert ui.hints_refuse_close(question), "Exit's question asks for no close box"
    ui.send_close_request(question)
    stays(ui.BOX_TITLE)
    ui.answer_box("alt+n")
    assert proc.wait(10) == 0
    assert (notes / "Note12.TXT").read_bytes() == b"b\r\n", "the chooser's OK stored Blue"
    assert not (notes / "Note1.TXT").exists(), "No saved nothing of note 1"


def test_alt_f4_and_close_box_under_openbox(notes, openbox, start_program):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    proc = start_program(notes)
    note = ui.wait_window("Pinlet Note 2", 5)
    assert ui.frame_of(note) != note, "openbox frames note 2"

    # Note 2: typed into, Alt+F4, typed into again, Save All.
    ui.click_into_note(2)
    ui.type_text(" more")
    ui.keys("alt+F4")
    stays("Pinlet Note 2")
    ui.type_text(" again")
    ui.click_button(proc.main, "Save All")
    ui.wait_no_notes()
    assert (notes / "Note2.TXT").read_bytes() == b"two more again\r\n", "Save All saves everything typed"

    # The chooser: a pick, Alt+F4, then OK.
    ui.click_button(proc.main, "Choose Color")
    ui.click_colour_option(GREEN_SWATCH)
    ui.keys("alt+F4")
    stays("Choose Color")
    ui.click_colour_ok()

    # A notice: New twice, the second finds note 1 unused. It offers close, and Alt+F4 closes it.
    ui.click_button(proc.main, "New")
    ui.wait_window("Pinlet Note 1", 5)
    ui.click_button(proc.main, "New")
    notice = ui.wait_window(ui.BOX_TITLE, 5)
    assert "_NET_WM_ACTION_CLOSE" in ui.wait_for(lambda: ui.allowed_actions(notice), 5, "openbox's actions"), \
        "openbox offers to close the notice"
    ui.keys("alt+F4")
    ui.wait_window_gone(notice, 5)
    assert proc.poll() is None, "the program runs on after the notice"
    ui.click_button(proc.main, "New")
    notice = ui.wait_window(ui.BOX_TITLE, 5)
    ui.wait_for(lambda: ui.allowed_actions(notice), 5, "openbox to manage the notice")
    ui.click_frame_close(notice)
    ui.wait_window_gone(notice, 5)

    # Exit's question: no close offered by its hints, Alt+F4 and the close box do nothing, Yes answers.
    ui.click_button(proc.main, "Exit")
    question = ui.wait_window(ui.BOX_TITLE, 5)
    # openbox ignores that part of the hints and draws a close box all the same.
    assert ui.hints_refuse_close(question), "the question's hints leave out the close function"
    assert "_NET_WM_ACTION_MOVE" in ui.wait_for(lambda: ui.allowed_actions(question), 5, "openbox's actions"), \
        "the question can be moved"
    ui.keys("alt+F4")
    stays(ui.BOX_TITLE)
    ui.click_frame_close(question)
    stays(ui.BOX_TITLE)
    assert proc.poll() is None, "the program runs on with its question"
    ui.keys("alt+y")
    assert proc.wait(10) == 0, "Yes answers it and the program ends"
    assert (notes / "Note1.TXT").read_bytes() == b"\r\n", "Yes saved the empty note 1"
    assert (notes / "Note12.TXT").read_bytes() == b"c\r\n", "the chooser's OK stored Green"
    assert (notes / "Note2.TXT").read_bytes() == b"two more again\r\n", "note 2 is as Save All left it"
