"""A note deleted with its Delete button or with Delete All goes to the desktop's trash, from
where a file manager brings it back: the note file leaves the notes folder and lies, byte for
byte, in ~/.local/share/Trash/files with its information file in info/ (the test's HOME is its
own, on the same volume as the notes folder). The windows close as they always did, and no
message is shown. Everything is done with clicks on the windows, as a person does."""

import os
import re
import stat
import urllib.parse

import pinlets_driver as ui

# The middle of note 2's Delete button, in the window's pixels: the button stands 1320 twips
# from the window's left edge and is 615 by 255 twips; 15 twips make a pixel at 96 dpi.
NOTE2_DELETE_BUTTON = (108, 8)

DELETION_DATE = re.compile(r"DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d")

NOTES = {
    "Note1.TXT": b"one\r\n",
    "Note2.TXT": b"caf\xe9, \"two\"\r\n\r\n  blanks  \r\n",
    "Note3.TXT": b"three",
}


def in_trash(trash, name, original):
    """The bytes of NAME under the trash's files/, after checking that its information file
    names ORIGINAL (a path) and a deletion date."""
    info = (trash / "info" / f"{name}.trashinfo").read_text().split("\n")
    assert info[0] == "[Trash Info]"
    assert info[1] == "Path=" + urllib.parse.quote(os.fsencode(original), safe="/")
    assert DELETION_DATE.fullmatch(info[2]), info[2]
    assert info[3:] == [""]
    return (trash / "files" / name).read_bytes()


def test_delete_and_delete_all_move_the_notes_to_the_trash(start_program, notes, tmp_path):
    for name, data in NOTES.items():
        (notes / name).write_bytes(data)
    (notes / "Note12.TXT").write_bytes(b"c\r\n")
    trash = tmp_path / "home" / ".local" / "share" / "Trash"
    proc = start_program(notes)
    main = proc.main
    ui.wait_for(lambda: ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2", "Pinlet Note 3"], 10,
                "the three notes to be shown")

    note2 = ui.window_id("Pinlet Note 2", proc.pid)
    ui.click_window(note2, *NOTE2_DELETE_BUTTON)
    ui.wait_window_gone(note2)
    ui.wait_for(lambda: not (notes / "Note2.TXT").exists(), 5, "Delete to take Note2.TXT from the notes folder")
    assert in_trash(trash, "Note2.TXT", notes / "Note2.TXT") == NOTES["Note2.TXT"]
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 3"], "the other notes stay shown"
    # The trash holds notes' texts: it and its folders are the user's alone.
    for folder in (trash, trash / "files", trash / "info"):
        assert stat.S_IMODE(folder.stat().st_mode) == 0o700, folder

    ui.click_button(main, "Delete All")
    ui.wait_no_notes(proc.pid)
    ui.wait_for(lambda: not list(notes.glob("Note?.TXT")), 5, "Delete All to take notes 1 and 3")
    assert sorted(os.listdir(notes)) == ["Note12.TXT"], "the colour file stays"
    assert in_trash(trash, "Note1.TXT", notes / "Note1.TXT") == NOTES["Note1.TXT"]
    assert in_trash(trash, "Note3.TXT", notes / "Note3.TXT") == NOTES["Note3.TXT"]

    # A note of the same name deleted again keeps the first in the trash and takes a name of
    # its own.
    (notes / "Note2.TXT").write_bytes(b"second\r\n")
    ui.click_button(main, "Restore")
    ui.wait_for(lambda: ui.shown_notes(proc.pid) == ["Pinlet Note 2"], 10, "Restore to show note 2")
    note2 = ui.window_id("Pinlet Note 2", proc.pid)
    ui.click_window(note2, *NOTE2_DELETE_BUTTON)
    ui.wait_window_gone(note2)
    ui.wait_for(lambda: not (notes / "Note2.TXT").exists(), 5, "the second Delete to take Note2.TXT")
    assert in_trash(trash, "Note2.2.TXT", notes / "Note2.TXT") == b"second\r\n"
    assert in_trash(trash, "Note2.TXT", notes / "Note2.TXT") == NOTES["Note2.TXT"]
    assert sorted(os.listdir(trash / "files")) == ["Note1.TXT", "Note2.2.TXT", "Note2.TXT", "Note3.TXT"]

    assert not ui.windows(ui.BOX_TITLE), "Delete and Delete All show no message"
    assert ui.exit_with(main, proc, "alt+n") == 0, "Exit ends the program with status 0"
    assert sorted(os.listdir(notes)) == ["Note12.TXT"]


def test_a_note_is_removed_for_good_where_no_trash_can_be_made(start_program, notes, tmp_path):
    # A file where the trash would be: no trash, so the note goes as it did before there was one.
    share = tmp_path / "home" / ".local" / "share"
    share.mkdir(parents=True)
    (share / "Trash").write_bytes(b"not a folder\n")
    for name, data in NOTES.items():
        (notes / name).write_bytes(data)
    proc = start_program(notes)
    ui.wait_for(lambda: ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2", "Pinlet Note 3"], 10,
                "the three notes to be shown")
    note2 = ui.window_id("Pinlet Note 2", proc.pid)
    ui.click_window(note2, *NOTE2_DELETE_BUTTON)
    ui.wait_window_gone(note2)
    ui.wait_for(lambda: not (notes / "Note2.TXT").exists(), 5, "Delete to remove Note2.TXT")
    ui.click_button(proc.main, "Delete All")
    ui.wait_no_notes(proc.pid)
    ui.wait_for(lambda: not os.listdir(notes), 5, "Delete All to remove notes 1 and 3")
    assert sorted(os.listdir(share)) == ["Trash"]
    assert (share / "Trash").read_bytes() == b"not a folder\n"
    assert not ui.windows(ui.BOX_TITLE), "Delete and Delete All show no message"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0, "Exit ends the program with status 0"
