"""A person's first steps with Pinlets, and the README's picture of them: three clicks on New
Pinlet, a line typed into each new note, a screenshot of the notes and the control window,
Save All, Exit Program. The picture is written to $PINLETS_FIRST_STEPS_PICTURE (CTest sets it
to build/docs/first-steps.png; docs/first-steps.png is a copy of one).

The screenshot is checked as a person would look at it: the pale yellow pads at the notes'
places with the typed text drawn on them, and the two blue buttons of the control window."""

import os
import subprocess
from pathlib import Path

import pinlets_driver as ui

PAD = (255, 255, 192)
BLUE = (0, 0, 255)

# At 96 dots an inch a pixel is 15 twips.
TWIPS_PER_PIXEL = 15

# The notes New Pinlet opens one after another, with the line typed into each, and where each
# window stands on the screen (left, top, width, height, in twips).
NOTES = [
    (1, "Buy milk and eggs", (-75, 1455, 3030, 1950)),
    (2, "Call Ann at five", (15, 3990, 3030, 1950)),
    (3, "Water the plants", (-15, 6450, 3030, 1950)),
]

# A note's text area, inside its window: (left, top, width, height) in twips.
TEXT_AREA = (120, 240, 2775, 1575)

# The control window's buttons, inside the area below its menu bar: (left, top) in twips, all
# 1335 by 375; whether each is blue.
CONTROL_INNER_HEIGHT = 2655
BUTTON_SIZE = (1335, 375)
BUTTONS = [
    ("New Pinlet", (120, 360), True),
    ("Exit Program", (1920, 2160), True),
    ("Save All", (120, 960), False),
    ("Choose Color", (1920, 360), False),
]

# Room left around the windows in the picture, in pixels, and the desktop's colour there: a
# plain slate blue, as a desktop might be, rather than the virtual display's black.
MARGIN = 12
DESKTOP = (74, 101, 128)


def pixels(rect):
    x, y, w, h = rect
    return tuple(v // TWIPS_PER_PIXEL for v in (x, y, w, h))


def clip_to_screen(rect, screen_w, screen_h):
    x, y, w, h = rect
    left, top = max(x, 0), max(y, 0)
    return left, top, min(x + w, screen_w) - left, min(y + h, screen_h) - top


def is_dark(colour):
    return sum(colour) < 3 * 128


class Picture:
    """The pixels of a PNG file, read back through ImageMagick, in screen coordinates of the
    region it was cut from."""

    def __init__(self, path, left, top):
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                                   capture_output=True).stdout
        self.left, self.top = left, top

    def colours(self, rect):
        """The colours of the screen rectangle RECT (x, y, w, h), which lies in the picture."""
        x, y, w, h = rect
        assert self.left <= x and self.top <= y, f"{rect} starts outside the picture"
        assert x + w <= self.left + self.width and y + h <= self.top + self.height, f"{rect} ends outside the picture"
        found = []
        for row in range(y - self.top, y - self.top + h):
            for column in range(x - self.left, x - self.left + w):
                i = (row * self.width + column) * 3
                found.append(tuple(self.data[i:i + 3]))
        return found


def frame_rect(wid):
    """The screen rectangle the window takes, its window manager's frame included if any."""
    return ui.geometry(ui.top_level_of(wid))


def paint_desktop(colour):
    with ui.x_connection() as d:
        root = d.screen().root
        root.change_attributes(background_pixel=colour[0] << 16 | colour[1] << 8 | colour[2])
        root.clear_area()
        d.sync()


def take_picture(path, rect):
    """Writes the screen's rectangle RECT as a small PNG, as ImageMagick sees the screen."""
    x, y, w, h = rect
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-strip",
                    "-define", "png:compression-level=9", str(path)], check=True)


EXIT_QUESTION = ["Kestrow Software", "Do you want to save all open pinlets ?"]


def test_first_steps(openbox, notes, start_program, boxes, tmp_path):
    paint_desktop(DESKTOP)
    proc = start_program(notes, env=boxes.env)
    main = proc.main
    with ui.x_connection() as d:
        screen_w, screen_h = d.screen().width_in_pixels, d.screen().height_in_pixels

    note_rects = {}
    for slot, text, place in NOTES:
        ui.click_button(main, "New")
        ui.click_into_note(slot, proc.pid)
        ui.type_text(text)
        note_rects[slot] = clip_to_screen(pixels(place), screen_w, screen_h)
    assert ui.shown_notes(proc.pid) == [f"Pinlet Note {slot}" for slot, _, _ in NOTES]

    # The typing is on the screen once every note's text area shows glyphs.
    def drawn(slot, place):
        x, y, _, _ = pixels(place)
        area = clip_to_screen((x + TEXT_AREA[0] // TWIPS_PER_PIXEL, y + TEXT_AREA[1] // TWIPS_PER_PIXEL,
                               TEXT_AREA[2] // TWIPS_PER_PIXEL, TEXT_AREA[3] // TWIPS_PER_PIXEL),
                              screen_w, screen_h)
        return area, sum(map(is_dark, ui.screen_colours(*area)))
    # A blinking cursor darkens 15 pixels or so; a typed line of text many more.
    for slot, _, place in NOTES:
        ui.wait_for(lambda: drawn(slot, place)[1] > 100, 5, f"the text typed into note {slot} on the screen")

    # The picture: every note and the control window, with a margin, on the screen.
    rects = [frame_rect(main)] + list(note_rects.values())
    left = max(min(r[0] for r in rects) - MARGIN, 0)
    top = max(min(r[1] for r in rects) - MARGIN, 0)
    right = min(max(r[0] + r[2] for r in rects) + MARGIN, screen_w)
    bottom = min(max(r[1] + r[3] for r in rects) + MARGIN, screen_h)
    path = Path(os.environ.get("PINLETS_FIRST_STEPS_PICTURE", tmp_path / "first-steps.png"))
    take_picture(path, (left, top, right - left, bottom - top))
    picture = Picture(path, left, top)
    print(f"first steps picture: {path}, {path.stat().st_size} bytes")

    for slot, text, place in NOTES:
        colours = picture.colours(note_rects[slot])
        assert colours.count(PAD) > len(colours) // 2, f"note {slot} is not a pale yellow pad in the picture"
        area, _ = drawn(slot, place)
        dark = sum(map(is_dark, picture.colours(area)))
        assert dark > 100, f"the picture shows no text in note {slot} ({dark} dark pixels)"

    # The control window's inside: its menu bar on top, then the area the buttons stand on.
    x, y, w, h = ui.geometry(main)
    inner_top = y + h - CONTROL_INNER_HEIGHT // TWIPS_PER_PIXEL
    assert inner_top > y, "the control window has no room for its menu bar"
    for name, (bx, by), blue in BUTTONS:
        rect = (x + bx // TWIPS_PER_PIXEL, inner_top + by // TWIPS_PER_PIXEL,
                BUTTON_SIZE[0] // TWIPS_PER_PIXEL, BUTTON_SIZE[1] // TWIPS_PER_PIXEL)
        colours = picture.colours(rect)
        share = colours.count(BLUE) / len(colours)
        if blue:
            assert share > 0.5, f"{name} is not blue in the picture ({share:.0%} blue)"
        else:
            assert share < 0.1, f"{name} is blue in the picture ({share:.0%} blue)"

    # Save All keeps each line in its note's file and closes the notes; Exit Program, with no
    # note open, asks its question all the same and ends the program.
    ui.click_button(main, "Save All")
    ui.wait_no_notes(proc.pid)
    for slot, text, _ in NOTES:
        assert (notes / f"Note{slot}.TXT").read_bytes() == text.encode() + b"\r\n"
    ui.click_button(main, "Exit")
    assert boxes.next() == EXIT_QUESTION
    ui.answer_box("alt+n")
    assert proc.wait(10) == 0
    assert ui.folder_entries(notes) == ["Note1.TXT", "Note12.TXT", "Note2.TXT", "Note3.TXT"]
