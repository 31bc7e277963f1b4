"""New Pinlet gives the new note the keyboard, whatever came before it: the start, a note's own
Delete button, Save All or Delete All, with no window manager and under openbox. Every click
goes to the screen as a person's does; nothing hands the keyboard to a window from outside."""

import re

import pytest

import pinlets_driver as ui

# The middle of note 1's Delete button, inside its window: 1200 twips from the left, 615 wide,
# 255 high, at 15 twips a pixel.
NOTE_1_DELETE = (100, 8)

NOTE_FILE = re.compile(r"Note([1-9]|10)\.TXT")


def note_files(folder):
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if NOTE_FILE.fullmatch(p.name)}


def new_note_typed_into(main, text):
    ui.click_button(main, "New")
    ui.click_into_note(1)
    ui.type_text(text)


def nothing_before(main):
    pass


def delete_button(main):
    new_note_typed_into(main, "gone")
    note = ui.window_id("Pinlet Note 1")
    ui.click_window(note, *NOTE_1_DELETE)
    ui.wait_window_gone(note)


def save_all(main):
    new_note_typed_into(main, "kept")
    ui.click_button(main, "Save All")
    ui.wait_no_notes()


def delete_all(main):
    new_note_typed_into(main, "gone")
    ui.click_button(main, "Delete All")
    ui.wait_no_notes()


# What is done before New, the note New then opens, and the note files after the word typed
# into it and Save All.
PATHS = [
    pytest.param(nothing_before, 1, {"Note1.TXT": b"word\r\n", "Note3.TXT": b"three\r\n"},
                 id="new at start"),
    pytest.param(delete_button, 1, {"Note1.TXT": b"word\r\n", "Note3.TXT": b"three\r\n"},
                 id="delete button then new"),
    pytest.param(save_all, 2, {"Note1.TXT": b"kept\r\n", "Note2.TXT": b"word\r\n", "Note3.TXT": b"three\r\n"},
                 id="save all then new"),
    pytest.param(delete_all, 1, {"Note1.TXT": b"word\r\n"}, id="delete all then new"),
]


@pytest.mark.parametrize("before, slot, files", PATHS)
@pytest.mark.parametrize("window_manager", ["none", "openbox"])
def test_new_note_takes_the_keyboard(window_manager, before, slot, files, notes, start_program, request):
    if window_manager == "openbox":
        request.getfixturevalue("openbox")
    (notes / "Note3.TXT").write_bytes(b"three\r\n")
    proc = start_program(notes)
    ui.wait_for(lambda: ui.shown_notes(proc.pid) == ["Pinlet Note 3"], 5, "the start to show note 3")
    main = proc.main

    before(main)
    ui.click_button(main, "New")
    note = ui.wait_window(f"Pinlet Note {slot}", 5, proc.pid)

    def keyboard_on_note():
        return ui.focused_window() == note
    ui.wait_for(keyboard_on_note, 5, f"the keyboard on the new note {slot}, not on the control window "
                                     f"0x{main:x} or anywhere else")
    ui.type_text("word")
    ui.click_button(main, "Save All")
    ui.wait_no_notes(proc.pid)
    assert note_files(notes) == files, "the word typed after New went into the new note alone"
