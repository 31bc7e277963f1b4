"""kill -9 at varied moments while a note is typed into and Save All writes ten notes of about
1 MB: every note file is always either its old or its new content exactly, never torn; the next
start leaves no temporary file behind and removes nothing else. Each iteration's number picks
the note typed into, the kill moment and whether the kill comes during typing, during Save
All, or the moment a temporary file appears."""

import os
import re
import signal
import threading
import time

import pytest

import pinlets_driver as ui

# Files that only look like the program's own: none may ever be removed.
OTHERS = ["Note1.TXT.bak", "Note1.TXT.IoWoYs", ".Note1.TXT.keep", "notes.txt", ".Note2.TXT.pinlets-save-x1"]
TEMPORARY = re.compile(r"\..+\.pinlets-save-.{6}")


def note_text(k):
    line = ("note %d line " % k).ljust(62, "x")
    return "".join(line + "%06d\r\n" % i for i in range(1, 14709)).encode()


def leftovers(notes):
    return [n for n in os.listdir(notes) if TEMPORARY.fullmatch(n)]


def notes_of(notes):
    return {k: (notes / f"Note{k}.TXT").read_bytes() for k in range(1, 11)}


def assert_notes_whole(notes, old, new, when):
    torn = [k for k, text in notes_of(notes).items() if text not in (old[k], new[k])]
    assert not torn, f"{when}: Note{torn[0]}.TXT is neither its old nor its new content"


def kill(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGKILL)
    proc.wait(10)


def quietly(*steps):
    """Runs STEPS one after another in a thread of its own, as a person who goes on typing
    while the program is killed under them: what fails once it is gone does not matter."""
    def run():
        try:
            for step in steps:
                step()
        except Exception:
            pass
    thread = threading.Thread(target=run)
    thread.start()
    return thread


def file_ids(notes):
    ids = {}
    for k in range(1, 11):
        info = os.stat(notes / f"Note{k}.TXT")
        ids[k] = (info.st_ino, info.st_size, info.st_mtime_ns)
    return ids


def rewritten_in_place(before, now):
    """True when a note file was changed without being replaced: the same file, a new size or time."""
    return any(now[k][0] == before[k][0] and now[k] != before[k] for k in before)


def kill_on_first_write(notes, proc):
    """A watcher that kills the program the moment a temporary file appears or a note file
    starts to change in place (within 5 s)."""
    before = file_ids(notes)

    def watch():
        end = time.monotonic() + 5
        while time.monotonic() < end:
            if leftovers(notes) or rewritten_in_place(before, file_ids(notes)):
                proc.send_signal(signal.SIGKILL)
                return
    thread = threading.Thread(target=watch)
    thread.start()
    return thread


@pytest.mark.parametrize("first", [1, 11, 21])
def test_kill_during_save(first, notes, start_program):
    count = 10
    for k in range(1, 11):
        (notes / f"Note{k}.TXT").write_bytes(note_text(k))
    assert (notes / "Note1.TXT").stat().st_size == 1029560, "the notes are about 1 MB each"
    for name in OTHERS:
        (notes / name).write_text(f"not a note: {name}\n")
    # A leftover of the program's own, which the first start removes.
    (notes / ".Note2.TXT.pinlets-save-Ab3xY9").write_bytes(b"left over\r\n")

    # One save without a kill measures how long typing and Save All take here, so the kills
    # below spread over that time whatever the machine's speed.
    old = notes_of(notes)
    proc = start_program(notes)
    ui.wait_window("Pinlet Note 10", 20)
    t0 = time.monotonic()
    ui.click_into_note(10)
    ui.type_text(" w0")
    t1 = time.monotonic()
    ui.command(proc.main, "Save All")
    ui.wait_no_notes(proc.pid)
    t2 = time.monotonic()
    assert (notes / "Note10.TXT").read_bytes() == old[10][:-2] + b" w0\r\n", "Save All saved the edit"
    kill(proc)
    typing, saving = t1 - t0, t2 - t1
    print(f"typing took {typing * 1000:.0f} ms, Save All {saving * 1000:.0f} ms")

    old = new = notes_of(notes)
    before = mid_write = after = 0
    for i in range(first, first + count):
        proc = start_program(notes)
        ui.wait_window("Pinlet Note 10", 20)
        assert_notes_whole(notes, old, new, f"start {i}")
        assert leftovers(notes) == [], f"start {i}: no temporary file is left"
        assert [n for n in OTHERS if not (notes / n).is_file()] == [], f"start {i}: no other file was removed"

        k = i % 10 + 1
        old = notes_of(notes)
        new = dict(old)
        new[k] = old[k][:-2] + b" w%d\r\n" % i
        helper = None
        if i % 3 == 0:
            # During Save All: the typing is done, the kill comes within the time a save took.
            ui.click_into_note(k)
            ui.type_text(f" w{i}")
            delay = saving * (i * 37 % 11) / 10
            ui.command(proc.main, "Save All")
        elif i % 3 == 1:
            # During typing and the Save All that follows it.
            delay = (typing + saving) * (i * 53 % 11) / 10
            helper = quietly(lambda: ui.click_into_note(k), lambda: ui.type_text(f" w{i}"),
                             lambda: ui.command(proc.main, "Save All"))
        else:
            # While a temporary file is written (or a note file rewritten in place, were the
            # program ever to write one that way).
            ui.click_into_note(k)
            ui.type_text(f" w{i}")
            delay = 0
            watcher = kill_on_first_write(notes, proc)
            ui.command(proc.main, "Save All")
            watcher.join()
        # The moment of the kill is what this test varies: a pause of a chosen length, not a
        # wait for anything.
        time.sleep(delay)
        kill(proc)
        if helper:
            helper.join()
        if leftovers(notes):
            mid_write += 1
        elif (notes / f"Note{k}.TXT").read_bytes() == new[k]:
            after += 1
        else:
            before += 1
        moment = "when the first write began" if i % 3 == 2 else f"after {delay:.3f} s"
        assert_notes_whole(notes, old, new, f"kill {i} {moment}")
    print(f"of {count} kills, {before} came before the edited note was saved, "
          f"{mid_write} while a temporary file was written, {after} after")

    proc = start_program(notes)
    ui.wait_window("Pinlet Note 10", 20)
    assert_notes_whole(notes, old, new, "last start")
    assert leftovers(notes) == [], "last start: no temporary file is left"
    assert sorted(n for n in ui.folder_entries(notes) if not re.fullmatch(r"Note([1-9]|10)\.TXT", n)) == \
        sorted(OTHERS), "every other file is still there"
