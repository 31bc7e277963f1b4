"""Print as a person uses it: notes on the screen, a click on Print (or Alt+P), and the page that
comes out of a PDF printer, checked for its one page, the title and each note in its box at its
place. Print with no print service says nothing and prints once one appears; a print service
that never answers holds up neither the windows nor the end of the program."""

import re
import signal
import subprocess
from collections import Counter

import pytest

import pinlets_driver as ui

# The printed layout in twips (1440 to the inch, 20 to the point), from the top left corner of
# the layout: box K's left and top edge, every box's size, and the title's place.
BOX_LEFT = {1: 360, 2: 360, 3: 360, 4: 3000, 5: 3000, 6: 3000, 7: 5520, 8: 5640, 9: 5640, 10: 8040}
BOX_TOP = {1: 480, 2: 3120, 3: 5760, 4: 480, 5: 3120, 6: 5760, 7: 480, 8: 3120, 9: 5760, 10: 480}
BOX_WIDTH, BOX_HEIGHT = 2295, 2055
TITLE_LEFT, TITLE_WIDTH = 3120, 4695
CYAN_NOTE = (153, 255, 255)
LONG_NOTE = "\r\n".join(f"L{i:02d}" for i in range(1, 41))
WRAPPED_NOTE = " ".join(f"w{i:02d}" for i in range(1, 31))


def pt(twips):
    return twips / 20


def loads_cups(pid):
    """True once Qt's print plugin has brought CUPS into process PID."""
    with open(f"/proc/{pid}/maps") as maps:
        return re.search(r"libcups(printersupport)?\.so", maps.read()) is not None


def pages(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def words(pdf):
    """Each word on the page as (xMin, yMin, xMax, yMax, word), in points from the top left."""
    xhtml = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, text=True, check=True).stdout
    return [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in re.findall(
        r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', xhtml)]


def render(pdf, tmp_path, dpi, gray):
    """The page as (width, height, pixels): one value (gray) or an (r, g, b) a pixel."""
    prefix = tmp_path / f"page-{dpi}"
    subprocess.run(["pdftoppm", "-r", str(dpi), *(["-gray"] if gray else []), "-singlefile", str(pdf), str(prefix)],
                   check=True)
    data = prefix.with_suffix(".pgm" if gray else ".ppm").read_bytes()
    magic, w, h, _, rest = re.match(rb"(P[56])\s+(\d+)\s+(\d+)\s+(\d+)\s(.*)", data, re.S).groups()
    w, h = int(w), int(h)
    if magic == b"P5":
        return w, h, rest
    return w, h, [tuple(rest[i:i + 3]) for i in range(0, w * h * 3, 3)]


def dark_runs(values, scale):
    """Where dark lines cross one row or column of the rendered page: the first pixel of each
    run of dark pixels, in points."""
    runs, dark = [], False
    for i, v in enumerate(values):
        if v < 128 and not dark:
            runs.append(i / scale)
        dark = v < 128
    return runs


class Page:
    """A printed page: where its layout starts (the first box's borders found on the page) and
    the words in each box."""

    def __init__(self, pdf, tmp_path):
        self.pdf = pdf
        w, h, gray = render(pdf, tmp_path, 144, gray=True)
        scale = 2  # 144 dpi: two pixels a point
        # A row through the top row of boxes, and a column through the first one, clear of text.
        self.row = dark_runs(gray[80 * scale * w:(80 * scale + 1) * w], scale)
        assert self.row, "no box border on the page's row at 80 pt"
        self.x0 = self.row[0] - pt(BOX_LEFT[1])
        at = int((self.x0 + pt(BOX_LEFT[1] + 2000)) * scale)
        self.column = dark_runs(gray[at::w], scale)
        assert self.column, "no box border on the page's column through box 1"
        self.y0 = self.column[0] - pt(BOX_TOP[1])
        self.words = words(pdf)

    def box_of(self, word):
        cx, cy = (word[0] + word[2]) / 2, (word[1] + word[3]) / 2
        for k in BOX_LEFT:
            left, top = self.x0 + pt(BOX_LEFT[k]), self.y0 + pt(BOX_TOP[k])
            if left < cx < left + pt(BOX_WIDTH) and top < cy < top + pt(BOX_HEIGHT):
                return k
        return 0

    def text(self, box):
        """The words printed in BOX (0: outside every box), a line of text a line."""
        lines = {}
        for word in sorted((w for w in self.words if self.box_of(w) == box), key=lambda w: (w[1], w[0])):
            lines.setdefault(word[1], []).append(word[4])
        return "\n".join(" ".join(line) for line in lines.values())


def near(found, origin, want_twips, tolerance=1.2):
    """The lines FOUND, counted from ORIGIN, stand where WANT_TWIPS say, within TOLERANCE points."""
    got = [round(f - origin, 1) for f in found]
    assert len(got) == len(want_twips), f"want {len(want_twips)} lines, found {got}"
    for g, w in zip(got, want_twips):
        assert abs(g - pt(w)) <= tolerance, f"a line at {g} pt, want {pt(w)} pt: {got}"


@pytest.fixture
def printed_notes(notes):
    def note(k, text):
        (notes / f"Note{k}.TXT").write_bytes(text.encode() + b"\r\n")
    for k, text in [(1, "alpha one"), (2, LONG_NOTE), (3, "gamma three"), (4, "delta four"),
                    (5, WRAPPED_NOTE), (7, "eta seven"), (8, "theta eight"), (10, "kappa ten")]:
        note(k, text)
    (notes / "Note9.TXT").write_bytes(b"\r\n")
    # Theme b colours every note cyan; none of it may reach the page.
    (notes / "Note12.TXT").write_bytes(b"b\r\n")
    return notes


def test_print_page(printed_notes, tray, cups, start_program, tmp_path):
    proc = start_program(printed_notes)
    # Note 1 stands a little off the screen's left edge: its part on the screen.
    x, y, w, h = ui.geometry(ui.window_id("Pinlet Note 1"))
    shown = ui.screen_colours(max(x, 0), max(y, 0), w + min(x, 0), h + min(y, 0))
    assert Counter(shown).most_common(1)[0][0] == CYAN_NOTE, \
        "the theme is on the screen: note 1 is cyan"
    titles = ui.titles()
    # Start-up is over and nothing has printed yet.
    assert not loads_cups(proc.pid), "start-up leaves the print system alone (no libcups mapped)"

    ui.click_button(proc.main, "Print")
    first, = cups.wait_pdfs(1)
    assert loads_cups(proc.pid), "printing loads CUPS only now"
    assert ui.titles() == titles, "the print layout never shows"
    assert pages(first) == 1

    page = Page(first, tmp_path)
    assert 0 <= page.x0 < 72 and 0 <= page.y0 < 72, "the layout starts at the top left corner of the page"
    # Box borders: left and right edges of boxes 1, 4, 7 and 10; top and bottom ones of 1, 2, 3.
    near(page.row, page.x0, [e for k in (1, 4, 7, 10) for e in (BOX_LEFT[k], BOX_LEFT[k] + BOX_WIDTH)])
    near(page.column, page.y0, [e for k in (1, 2, 3) for e in (BOX_TOP[k], BOX_TOP[k] + BOX_HEIGHT)])

    assert page.text(1) == "alpha one"
    assert page.text(3) == "gamma three"
    assert page.text(4) == "delta four"
    assert page.text(6) == "", "note 6 has no file: box 6 is empty"
    assert page.text(7) == "eta seven"
    assert page.text(8) == "theta eight"
    assert page.text(9) == "", "note 9 is empty: box 9 is empty"
    assert page.text(10) == "kappa ten", "note 10 alone at the top of the fourth column"
    assert page.text(0) == "Pinlets by Kestrow Software", "nothing but the title outside the boxes"
    wrapped = page.text(5)
    assert wrapped.replace("\n", " ") == WRAPPED_NOTE, "note 5 wraps inside its box, every word kept"
    assert wrapped.count("\n") >= 2, "note 5 takes several lines"

    # The title is centred over the boxes, on the top line.
    start = next(w for w in page.words if w[4] == "Pinlets")
    end = next(w for w in page.words if w[4] == "Software")
    assert abs((start[0] + end[2]) / 2 - page.x0 - pt(TITLE_LEFT + TITLE_WIDTH / 2)) <= 4, "the title is centred"
    assert -1 <= start[1] - page.y0 <= 6, "the title stands on the top line"

    # Note 2 has 40 lines; the box prints those that fit above its lower edge, and only those.
    cut = sorted((w for w in page.words if re.fullmatch(r"L\d\d", w[4])), key=lambda w: w[1])
    assert [w[4] for w in cut] == [f"L{i:02d}" for i in range(1, len(cut) + 1)], \
        "note 2 prints its first lines in order"
    assert 5 <= len(cut) < 40, f"note 2 is cut: {len(cut)} lines"
    bottom = page.y0 + pt(BOX_TOP[2] + BOX_HEIGHT)
    pitch = cut[1][1] - cut[0][1]
    assert cut[-1][3] <= bottom + 0.5, "the last printed line ends inside the box"
    assert cut[-1][3] + pitch >= bottom - 4, "one more line would not have fitted"

    # HSL saturation of every pixel: the page is black on white, no note colour on it.
    _, _, colours = render(first, tmp_path, 36, gray=False)

    def saturation(rgb):
        hi, lo = max(rgb) / 255, min(rgb) / 255
        return 0 if hi == lo else (hi - lo) / (1 - abs(hi + lo - 1))
    assert max(saturation(c) for c in set(colours)) <= 0.05, "no note colour on the page"

    # Change note 1, then print from the menu bar with Alt+P.
    ui.click_into_note(1)
    ui.type_text(" zeta")
    ui.click_pad(proc.main)
    ui.keys("alt+p")
    pdfs = cups.wait_pdfs(2)
    assert len(pdfs) == 2, "Alt+P gives a second PDF"
    assert pages(pdfs[1]) == 1, "the second job is one page too"
    second = Page(pdfs[1], tmp_path)
    assert second.text(1) == "alpha one zeta", "the changed note prints its new text"
    assert Page(first, tmp_path).text(1) == "alpha one", "the first page kept the old text"
    assert second.text(10) == "kappa ten", "the other notes print again"

    # Without a print service Print does nothing visible, and the program goes on.
    cups.stop()
    ui.click_button(proc.main, "Print")
    ui.click_pad(proc.main)
    ui.keys("alt+p")
    ui.shown_for(lambda: proc.poll() is None and ui.titles() == titles, 2.0,
                 "the program runs on without CUPS, with no message and no other window")
    assert len(cups.pdfs()) == 2, "no page without CUPS"

    # Once the print service is back, the next Print prints.
    cups.start()
    ui.click_button(proc.main, "Print")
    pdfs = cups.wait_pdfs(3)
    assert len(pdfs) == 3, "Print works again once CUPS is back"
    assert pages(pdfs[2]) == 1


def test_print_without_any_print_service(notes, tray, start_program, request):
    (notes / "Note3.TXT").write_bytes(b"still here\r\n")
    # No cups yet: CUPS_SERVER names a socket that nobody serves.
    proc = start_program(notes)
    titles = ui.titles()
    ui.click_button(proc.main, "Print")
    ui.click_pad(proc.main)
    ui.keys("alt+p")
    ui.shown_for(lambda: proc.poll() is None and ui.titles() == titles, 2.0,
                 "the program runs on, with no message box and no print layout on the screen")

    # The print service comes up while the program runs; the next Print reaches it.
    cups = request.getfixturevalue("cups")
    assert cups.pdfs() == [], "no page anywhere"
    ui.click_button(proc.main, "Print")
    pdfs = cups.wait_pdfs(1)
    assert len(pdfs) == 1, "the next Print, with a printer, gives one job"
    assert pages(pdfs[0]) == 1
    text = subprocess.run(["pdftotext", str(pdfs[0]), "-"], capture_output=True, text=True, check=True).stdout
    assert "still here" in text.splitlines(), "note 3 is on the page"


def test_print_service_that_never_answers(notes, hung_print_service, start_program):
    (notes / "Note3.TXT").write_bytes(b"note three\r\n")
    (notes / "Note12.TXT").write_bytes(b"b\r\n")
    proc = start_program(notes)
    ui.click_button(proc.main, "Print")
    ui.wait_for(lambda: hung_print_service.connections > 0, 10, "Print to reach the print service")
    assert "Open Pinlets" not in ui.titles(), "the print layout never shows"

    # New opens its note at once, not after the print service has timed out.
    ui.click_button(proc.main, "New")
    ui.wait_window("Pinlet Note 1", 3)
    assert not ui.windows(ui.BOX_TITLE), "Print says nothing"
    ui.type_text("typed while printing")
    # A second Print waits behind the first one; the windows stay usable.
    ui.click_button(proc.main, "Print")
    ui.click_into_note(1)
    ui.type_text(" and more")
    ui.click_into_note(3)
    ui.type_text(" changed")
    proc.send_signal(signal.SIGTERM)
    assert proc.wait(10) == 0, "SIGTERM ends the program at once and cleanly while Print hangs"
    assert (notes / "Note1.TXT").read_bytes() == b"typed while printing and more\r\n"
    assert (notes / "Note3.TXT").read_bytes() == b"note three changed\r\n"
    assert (notes / "Note12.TXT").read_bytes() == b"b\r\n", "SIGTERM kept the colour code"

    # A Print still waiting at Exit does not hold up the exit.
    proc = start_program(notes)
    before = hung_print_service.connections
    ui.click_button(proc.main, "Print")
    ui.wait_for(lambda: hung_print_service.connections > before, 10, "the second run's Print to wait")
    ui.click_into_note(3)
    ui.type_text(" again")
    assert ui.exit_with(proc.main, proc, "alt+y") == 0, "Exit, answered Yes, ends the program while Print hangs"
    assert (notes / "Note3.TXT").read_bytes() == b"note three changed again\r\n"
    assert (notes / "Note12.TXT").read_bytes() == b"b\r\n", "Exit wrote the colour code"
