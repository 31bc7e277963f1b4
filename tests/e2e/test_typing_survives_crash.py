"""What is typed survives the program being killed: a second after the typing stops it is kept
aside in the user's own records folder for the notes folder (never in the notes folder), the
note files stay as they were until the user saves, and the next start puts the text back into
its note."""

import hashlib
import re
import signal
import stat
import time

import pytest

import pinlets_driver as ui

# Lower case only: the typist runs on after the kill, and a shift key it held would stay down.
BURST = "the quick brown fox jumps over the lazy dog again and again and again until it stops here"


def record_parts(path):
    """(header lines, note bytes) of a recovery record: six header lines, the sixth empty."""
    data = path.read_bytes()
    lines = data.split(b"\n", 6)
    return lines[:6], lines[6] if len(lines) == 7 else b""


def record_whole(path):
    """True when PATH is a whole record: its header's length and SHA-256 match the bytes after it."""
    header, body = record_parts(path)
    if len(header) < 6 or header[0] != b"Pinlets recovery record" or header[5] != b"":
        return False
    fields = dict(line.split(b" ", 1) for line in header[1:5] if b" " in line)
    return fields.get(b"length") == str(len(body)).encode() and \
        fields.get(b"sha256") == hashlib.sha256(body).hexdigest().encode()


def record_holds(path, text):
    return path.exists() and record_whole(path) and text in record_parts(path)[1]


def no_records(notes):
    return ui.record_files(notes) == []


def crash(proc):
    proc.send_signal(signal.SIGKILL)
    proc.wait(10)


def remove_notes(notes):
    for path in notes.glob("Note*.TXT"):
        path.unlink()


def test_kill_after_typing_into_an_existing_and_a_new_note(notes, start_program):
    records = ui.records_folder(notes)
    (notes / "Note2.TXT").write_bytes(b"old two\r\n")
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 2")
    ui.command(proc.main, "New")
    ui.wait_note_for_typing(1)
    ui.type_text("fresh note")
    ui.click_into_note(2)
    ui.type_text(" and more")
    ui.wait_for(lambda: record_holds(records / "Note1.rec", b"fresh note")
                and record_holds(records / "Note2.rec", b"old two and more"), 5, "both notes' records")
    crash(proc)
    assert (notes / "Note2.TXT").read_bytes() == b"old two\r\n", "the killed run left Note2.TXT as it was"
    assert ui.folder_entries(notes) == ["Note2.TXT"], "and wrote no Note1.TXT nor any other file there"
    assert stat.S_IMODE(records.stat().st_mode) == 0o700, "the recovery folder is the user's alone"
    assert record_whole(records / "Note1.rec"), "the new note's record is whole"
    assert record_whole(records / "Note2.rec"), "the existing note's record is whole"

    proc = start_program(notes)
    ui.wait_window("Pinlet Note 1", 5)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "the next start shows both typed notes"
    assert (notes / "Note1.TXT").read_bytes() == b"fresh note\r\n", "the new note's text is in Note1.TXT"
    assert (notes / "Note2.TXT").read_bytes() == b"old two and more\r\n", "the typed text is in Note2.TXT"
    assert no_records(notes), "their records are gone"
    # What the windows hold goes on from the recovered text.
    ui.click_into_note(2)
    ui.type_text("!")
    ui.command(proc.main, "Save All")
    ui.wait_no_notes(proc.pid)
    assert (notes / "Note2.TXT").read_bytes() == b"old two and more!\r\n", "note 2's window held the recovered text"
    assert ui.exit_with(proc.main, proc, "alt+y") == 0


@pytest.mark.parametrize("delay", [0.7, 1.6, 2.5])
def test_kill_in_the_middle_of_a_burst_of_typing(delay, notes, start_program, spawn):
    record = ui.record_path(notes, 1)
    proc = start_program(notes)
    ui.command(proc.main, "New")
    ui.wait_window("Pinlet Note 1")
    typist = spawn("xdotool", "type", "--delay", "25", "--", BURST)
    # The moment of the kill is what this test varies: a pause of a chosen length, not a wait
    # for anything.
    time.sleep(delay)
    crash(proc)
    typist.wait(20)
    assert not (notes / "Note1.TXT").exists(), "a burst killed mid-way left no note file"
    if record.exists():
        assert record_whole(record), "its record is whole"
        kept = record_parts(record)[1].decode().rstrip("\r\n")
        assert BURST.startswith(kept), f"its record holds the start of what was typed, not {kept!r}"
    else:
        assert delay == 0.7, "no record only when the kill came before the first one was due"
    start_program(notes)
    if (notes / "Note1.TXT").exists():
        kept = (notes / "Note1.TXT").read_bytes().decode().replace("\r", "").rstrip("\n")
        assert kept and BURST.startswith(kept), f"the next start wrote a beginning of the burst, not {kept!r}"
    assert no_records(notes), "and left no record"


def type_into_note_two(notes, start_program):
    """Note 2 holds "old two"; " typed" is added to it and waited for in its record."""
    record = ui.record_path(notes, 2)
    (notes / "Note2.TXT").write_bytes(b"old two\r\n")
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 2")
    ui.click_into_note(2)
    ui.type_text(" typed")
    ui.wait_for(lambda: record_holds(record, b"old two typed"), 5, "note 2's record")
    return proc


def test_a_note_file_changed_by_hand_between_the_crash_and_the_next_start(notes, start_program):
    proc = type_into_note_two(notes, start_program)
    crash(proc)
    (notes / "Note2.TXT").write_bytes(b"changed by hand\r\n")
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 1", 5)
    assert (notes / "Note2.TXT").read_bytes() == b"changed by hand\r\n", "the hand-made change stays in Note2.TXT"
    assert (notes / "Note1.TXT").read_bytes() == b"old two typed\r\n", "the typed text went into the first empty slot"
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 1", "Pinlet Note 2"], "both are shown"
    assert re.search(r"Pinlet 2 .*Note2.TXT.* now in Note1.TXT", proc.log.read_text(errors="replace")), \
        "standard error says where the typed text went"
    assert no_records(notes), "no record is left"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0


def test_the_display_going_away_saves_once_and_never_recovers_twice(notes, display, start_display, start_program):
    proc = type_into_note_two(notes, start_program)
    display.terminate()
    proc.wait(10)
    assert (notes / "Note2.TXT").read_bytes() == b"old two typed\r\n", "the display's end saved the note"
    assert no_records(notes), "and dropped its record"
    start_display()
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 2", 5)
    assert ui.shown_notes(proc.pid) == ["Pinlet Note 2"], "the next start shows the note once"
    assert not (notes / "Note1.TXT").exists(), "and makes no copy of it"
    assert ui.exit_with(proc.main, proc, "alt+n") == 0
