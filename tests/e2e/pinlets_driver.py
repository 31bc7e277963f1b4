"""What a person does to Pinlets and sees of it, for the end-to-end tests: windows found by
title, clicks and keys, the control window's commands through its menu bar, message boxes,
pixels, files. Every wait is for a condition with a timeout; nothing sleeps blindly."""

import os
import re
import select
import subprocess
import time
from contextlib import contextmanager
from pathlib import Path

from Xlib import X, Xatom, error, protocol
from Xlib import display as xdisplay
from Xlib.ext import xtest

BOX_TITLE = "Kestrow Software"
CONTROL_TITLE = "Pinlets 2.0"

# The control window's commands as a person reaches them from the keyboard: its menu bar's
# access keys (the buttons run the same commands).
COMMAND_KEYS = {
    "New": ["alt+f", "n"],
    "Restore": ["alt+f", "r"],
    "Save All": ["alt+f", "s"],
    "Delete All": ["alt+f", "d"],
    "Print": ["alt+p"],
    "Choose Color": ["alt+c"],
    "Help": ["alt+h", "c"],
    "About": ["alt+h", "a"],
    "Exit": ["alt+x"],
}


def wait_for(condition, timeout=10.0, what="a condition"):
    """Calls condition() every 50 ms until it gives something true, and returns that; fails
    with WHAT after TIMEOUT seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


@contextmanager
def x_connection():
    """A connection to $DISPLAY for one query; a short-lived one never holds stale state."""
    d = xdisplay.Display()
    try:
        yield d
    finally:
        d.close()


def _title(d, w):
    name = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if name is not None:
        return name.value.decode("utf-8", "replace")
    name = w.get_wm_name()
    return name if isinstance(name, str) else None


def _pid(d, w):
    prop = w.get_full_property(d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
    return int(prop.value[0]) if prop is not None else None


def _clients(d):
    """The top-level windows of the programs: the root's children, or, under a window manager,
    the named child of each frame."""
    for top in d.screen().root.query_tree().children:
        try:
            if _title(d, top) is not None:
                yield top
                continue
            for child in top.query_tree().children:
                if _title(d, child) is not None:
                    yield child
        except error.XError:
            continue  # gone while we looked


def windows(title=None, pid=None, viewable=True):
    """[(window id, title)] of the top-level windows, mapped ones only unless VIEWABLE is False,
    with exactly TITLE (a str or a compiled pattern) and of process PID when given."""
    found = []
    with x_connection() as d:
        for w in _clients(d):
            try:
                if viewable and w.get_attributes().map_state != X.IsViewable:
                    continue
                name = _title(d, w)
                if isinstance(title, str) and name != title:
                    continue
                if isinstance(title, re.Pattern) and not title.fullmatch(name):
                    continue
                if pid is not None and _pid(d, w) != pid:
                    continue
            except error.XError:
                continue
            found.append((w.id, name))
    return found


def window_id(title, pid=None):
    """The id of the one visible window titled TITLE, or None when there is none or several."""
    found = windows(title, pid)
    return found[0][0] if len(found) == 1 else None


def wait_window(title, timeout=10.0, pid=None):
    return wait_for(lambda: window_id(title, pid), timeout, f'one visible window "{title}"')


def viewable(wid):
    with x_connection() as d:
        try:
            return d.create_resource_object("window", wid).get_attributes().map_state == X.IsViewable
        except error.XError:
            return False


def wait_window_gone(wid, timeout=10.0):
    wait_for(lambda: not viewable(wid), timeout, f"window 0x{wid:x} to leave the screen")


def titles(pid=None):
    """The sorted titles of the visible windows (of process PID when given)."""
    return sorted(name for _, name in windows(re.compile(".+"), pid))


def _slot(title):
    return int(title.rsplit(" ", 1)[1])


def shown_notes(pid=None):
    """The visible note windows' titles in slot order, e.g. ["Pinlet Note 1", "Pinlet Note 3"]."""
    return sorted((name for _, name in windows(re.compile(r"Pinlet Note \d+"), pid)), key=_slot)


def tray_icon_id(pid):
    """The visible window of process PID that sits embedded in the tray (its parent is not the
    root), or None."""
    with x_connection() as d:
        root = d.screen().root
        todo = [(w, False) for w in root.query_tree().children]
        while todo:
            w, nested = todo.pop()
            try:
                if nested and _pid(d, w) == pid and w.get_attributes().map_state == X.IsViewable:
                    return w.id
                todo += [(child, True) for child in w.query_tree().children]
            except error.XError:
                continue
    return None


def geometry(wid):
    """(x, y, width, height) of window WID's inside, in screen coordinates."""
    with x_connection() as d:
        w = d.create_resource_object("window", wid)
        g = w.get_geometry()
        at = d.screen().root.translate_coords(w, 0, 0)
        return at.x, at.y, g.width, g.height


def window_property(wid, name, kind=X.AnyPropertyType):
    """The value of property NAME of window WID (a list of numbers or bytes), or None."""
    with x_connection() as d:
        try:
            prop = d.create_resource_object("window", wid).get_full_property(d.intern_atom(name), kind)
        except error.XError:
            return None
        return None if prop is None else prop.value


def selection_owner(name):
    """The window that owns X selection NAME (e.g. _NET_SYSTEM_TRAY_S0), or None."""
    with x_connection() as d:
        owner = d.get_selection_owner(d.intern_atom(name))
        return owner.id if owner != X.NONE else None


def send_close_request(wid):
    """Sends WID the WM_DELETE_WINDOW message a window manager sends for its close box or
    Alt+F4 (destroying the window instead would be no request: no program can refuse it)."""
    with x_connection() as d:
        w = d.create_resource_object("window", wid)
        message = protocol.event.ClientMessage(
            window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        w.send_event(message, event_mask=0)
        d.sync()


def focused_window():
    with x_connection() as d:
        focus = d.get_input_focus().focus
        return focus.id if hasattr(focus, "id") else int(focus)


def focus(wid):
    """Gives window WID the keyboard, as a window manager does for a click on it."""
    with x_connection() as d:
        d.create_resource_object("window", wid).set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
    wait_for(lambda: focused_window() == wid, 5, f"the keyboard on window 0x{wid:x}")


def click(x, y, button=1):
    """Moves the pointer to screen point X, Y and clicks there."""
    with x_connection() as d:
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(d, X.ButtonPress, button)
        xtest.fake_input(d, X.ButtonRelease, button)
        d.sync()


def click_window(wid, x, y):
    """Clicks at X, Y inside window WID, counted from its upper-left corner."""
    left, top, _, _ = geometry(wid)
    click(left + x, top + y)


def click_centre(wid):
    _, _, w, h = geometry(wid)
    click_window(wid, w // 2, h // 2)


def type_text(text):
    """Types TEXT into whatever has the keyboard."""
    subprocess.run(["xdotool", "type", "--delay", "20", "--", text], check=True)


def keys(*combos):
    """Presses key combinations in order, e.g. keys("ctrl+s", "Escape")."""
    subprocess.run(["xdotool", "key", "--delay", "50", "--", *combos], check=True)


def command(main, name):
    """Runs control-window command NAME ("Save All", "Exit", ...) from its menu bar."""
    focus(main)
    keys(*COMMAND_KEYS[name])


def uncovered_point(wid, fractions):
    """The first of FRACTIONS ((fx, fy) of the width and height of window WID) that no window
    stacked above it covers, in WID's own coordinates: where a person can click it."""
    _, _, w, h = geometry(wid)
    with x_connection() as d:
        root = d.screen().root
        tops = root.query_tree().children  # bottom to top
        window = d.create_resource_object("window", wid)
        while window.query_tree().parent.id != root.id:  # under a window manager: its frame
            window = window.query_tree().parent
        above = []
        for top in tops[[t.id for t in tops].index(window.id) + 1:]:
            try:
                if top.get_attributes().map_state == X.IsViewable:
                    g = top.get_geometry()
                    above.append((g.x, g.y, g.x + g.width + 2 * g.border_width, g.y + g.height + 2 * g.border_width))
            except error.XError:
                continue
        at = root.translate_coords(d.create_resource_object("window", wid), 0, 0)
    for fx, fy in fractions:
        x, y = int(w * fx), int(h * fy)
        if not any(a <= at.x + x < c and b <= at.y + y < e for a, b, c, e in above):
            return x, y
    raise AssertionError(f"window 0x{wid:x} is covered at every point tried")


# Points in the middle of a note window: all of them lie on its text, below the pin and the
# Delete button.
NOTE_TEXT_POINTS = [(fx, fy) for fy in (0.55, 0.4, 0.75) for fx in (0.5, 0.3, 0.7, 0.15, 0.85)]


def wait_note_for_typing(slot, timeout=5.0, pid=None):
    """Waits for note SLOT, opened by New, to be on the screen with the keyboard, as a person
    waits for it before typing: a key sent before that goes to another window."""
    wid = wait_window(f"Pinlet Note {slot}", timeout, pid)
    wait_for(lambda: focused_window() == wid, timeout, f"the keyboard in note {slot}")
    return wid


def click_into_note(slot, pid=None):
    """Clicks into a part of note SLOT's text that can be seen and moves the cursor to its end,
    ready for typing."""
    wid = wait_window(f"Pinlet Note {slot}", 5, pid)
    click_window(wid, *uncovered_point(wid, NOTE_TEXT_POINTS))
    wait_for(lambda: focused_window() == wid, 5, f"the keyboard in note {slot}")
    keys("ctrl+End")


def answer_box(*combos):
    """Waits for a message box, presses COMBOS in it and waits for that box to go."""
    box = wait_window(BOX_TITLE, 10)
    focus(box)
    keys(*combos)
    wait_window_gone(box)


def box_within(seconds):
    """The message box that comes within SECONDS, or None: a save that worked says nothing."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        box = window_id(BOX_TITLE)
        if box:
            return box
        time.sleep(0.05)
    return window_id(BOX_TITLE)


def wait_no_notes(pid=None, timeout=5.0):
    wait_for(lambda: not shown_notes(pid), timeout, "every note window to close")


def exit_with(main, proc, answer):
    """Ends the program through Exit, answering its question with ANSWER (alt+y or alt+n);
    returns the exit status."""
    command(main, "Exit")
    answer_box(answer)
    return proc.wait(10)


def grab(wid):
    """What window WID shows: a function giving the (r, g, b) of its pixel x, y, and its size."""
    _, _, w, h = geometry(wid)
    with x_connection() as d:
        image = d.create_resource_object("window", wid).get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = image.data  # 32 bits a pixel, blue first

    def pixel(x, y):
        i = (y * w + x) * 4
        return data[i + 2], data[i + 1], data[i]
    return pixel, w, h


def find_colour(pixel, w, h, colour):
    """The bounding box (left, top, right, bottom) of the pixels of COLOUR, or None."""
    points = [(x, y) for y in range(h) for x in range(w) if pixel(x, y) == colour]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def folder_entries(folder):
    """The names in FOLDER, hidden ones included, sorted. The program keeps nothing of its own
    in a notes folder, so every name counts."""
    return sorted(os.listdir(folder))


def machine_name():
    """This machine's name among the user's, as the records folder is named: the first line of
    the machine id, else "host-" and the host name."""
    for path in ("/etc/machine-id", "/var/lib/dbus/machine-id"):
        try:
            with open(path, "rb") as f:
                name = f.readline().strip().decode()
        except OSError:
            continue
        if name:
            return name
    return "host-" + os.uname().nodename


def records_folder(notes):
    """Where the recovery records of the notes folder NOTES live, from this process's
    XDG_STATE_HOME or HOME: <state>/pinlets/<machine>/<device>-<inode>."""
    state = os.environ.get("XDG_STATE_HOME", "")
    if not state.startswith("/"):
        state = os.path.join(os.environ["HOME"], ".local", "state")
    info = os.stat(notes)
    return Path(state) / "pinlets" / machine_name() / f"{info.st_dev}-{info.st_ino}"


def record_path(notes, slot):
    """The live recovery record of note SLOT of the notes folder NOTES."""
    return records_folder(notes) / f"Note{slot}.rec"


def record_files(notes):
    """The names of the records of NOTES, its "folder" file left out, sorted; none when there
    is no records folder."""
    folder = records_folder(notes)
    return sorted(n for n in os.listdir(folder) if n != "folder") if folder.exists() else []


def _own_file_of(notes, suffix):
    info = os.stat(notes)
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "pinlets", f"{info.st_dev}-{info.st_ino}{suffix}")


def lock_path(notes):
    """The lock the program holds while it runs in the notes folder NOTES: in the runtime
    folder, named after the folder's device and inode."""
    return _own_file_of(notes, ".lock")


def channel_path(notes):
    """The socket, beside the lock, on which the copy running in NOTES hears a later start."""
    return _own_file_of(notes, ".socket")


def let_others_through(path):
    """Lets every user pass through PATH and the folders above it, as a program run as another
    user (or cupsd's filters, run as lp) must to reach its files."""
    for folder in [path, *path.parents]:
        mode = folder.stat().st_mode
        if mode & 0o011 != 0o011 and folder.stat().st_uid == os.geteuid():
            folder.chmod(mode | 0o011)



CHOOSER_BACKGROUND = (128, 128, 255)
ORANGE_SWATCH = (255, 192, 128)


def click_colour_option(swatch):
    """Clicks, in the open colour chooser, the option button beside the label of colour
    SWATCH: the marks left of the swatch, on its middle line."""
    chooser = wait_window("Choose Color", 5)
    pixel, w, h = grab(chooser)
    box = find_colour(pixel, w, h, swatch)
    assert box, f"no swatch of colour {swatch} in the colour chooser"
    y = (box[1] + box[3]) // 2
    marks = [x for x in range(box[0]) if pixel(x, y) != CHOOSER_BACKGROUND]
    assert marks, f"no option button left of the swatch {swatch}"
    click_window(chooser, (marks[0] + marks[-1]) // 2, y)


def click_colour_ok():
    """Clicks the colour chooser's OK button, the one thing below the last swatch (Orange),
    and waits for the chooser to go."""
    chooser = wait_window("Choose Color", 5)
    pixel, w, h = grab(chooser)
    below = find_colour(pixel, w, h, ORANGE_SWATCH)[3] + 1
    points = [(x, y) for y in range(below, h) for x in range(w) if pixel(x, y) != CHOOSER_BACKGROUND]
    assert points, "no OK button below the swatches"
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    click_window(chooser, (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    wait_window_gone(chooser, 5)


# The control window's buttons stand in two columns of four, top to bottom; New Pinlet (top
# left) and Exit Program (bottom right) are the blue ones.
BUTTON_GRID = [["New", "Choose Color"], ["Save All", "Restore"], ["Delete All", "Print"], ["Help", "Exit"]]
BUTTON_BLUE = (0, 0, 255)
PAD = (255, 255, 192)


def control_buttons(main):
    """{command name: (x, y)} of the middle of each button of control window MAIN, inside the
    window, found from the two blue buttons it shows: the others stand on the same columns and
    on the rows evenly between them."""
    # A window shown again, or uncovered, is painted by the program a moment later; on a busy
    # machine the first look may still find it blank.
    def painted():
        pixel, w, h = grab(main)
        blue = [(x, y) for y in range(h) for x in range(w) if pixel(x, y) == BUTTON_BLUE]
        left = [p for p in blue if p[0] < w // 2]
        right = [p for p in blue if p[0] >= w // 2]
        return (left, right) if left and right else None
    left, right = wait_for(painted, 5, "a blue button in each column of the control window")

    def middle(points):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
    (x0, y0), (x1, y1) = middle(left), middle(right)
    assert y1 > y0, "New Pinlet is not above Exit Program"
    return {name: ((x0, x1)[column], y0 + (y1 - y0) * row // 3)
            for row, names in enumerate(BUTTON_GRID) for column, name in enumerate(names)}


def click_button(main, name):
    """Clicks button NAME ("Print", "New", ...) of control window MAIN."""
    x, y = control_buttons(main)[name]
    click_window(main, x, y)


def pad_spot(main):
    """A point of control window MAIN that holds no control: the bare pad between the two
    columns, level with the gap between the first two rows of buttons."""
    pixel, w, h = grab(main)
    buttons = control_buttons(main)
    x = (buttons["New"][0] + buttons["Choose Color"][0]) // 2
    y = (buttons["New"][1] + buttons["Save All"][1]) // 2
    assert pixel(x, y) == PAD, f"the pad is not bare at {x}, {y}"
    return x, y


def click_pad(main):
    """Clicks the bare pad of control window MAIN, as a person does to give it the keyboard."""
    click_window(main, *pad_spot(main))


def top_level_of(wid):
    """The root's child that holds window WID."""
    with x_connection() as d:
        root = d.screen().root.id
        w = d.create_resource_object("window", wid)
        while True:
            parent = w.query_tree().parent
            if parent.id == root:
                return w.id
            w = parent


def wm_class(wid):
    """The (instance, class) names of window WID, or None."""
    with x_connection() as d:
        try:
            return d.create_resource_object("window", wid).get_wm_class()
        except error.XError:
            return None


def process_windows(pid, override_redirect=None, window_type=None):
    """The visible children of the root of process PID, only override-redirect ones (menus,
    tips) when OVERRIDE_REDIRECT is True, only of _NET_WM_WINDOW_TYPE WINDOW_TYPE when given."""
    found = []
    with x_connection() as d:
        for w in d.screen().root.query_tree().children:
            try:
                attributes = w.get_attributes()
                if attributes.map_state != X.IsViewable or _pid(d, w) != pid:
                    continue
                if override_redirect is not None and bool(attributes.override_redirect) != override_redirect:
                    continue
                if window_type is not None:
                    prop = w.get_full_property(d.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
                    if prop is None or d.intern_atom(window_type) not in prop.value:
                        continue
            except error.XError:
                continue
            found.append(w.id)
    return found


def pointer_to(x, y):
    """Moves the pointer to screen point X, Y without clicking, as a hand resting on something."""
    with x_connection() as d:
        xtest.fake_input(d, X.MotionNotify, x=x, y=y)
        d.sync()


def screen_colours(x, y, w, h):
    """The (r, g, b) of every pixel of the screen's rectangle X, Y, W, H, as the person sees
    them (embedded windows included)."""
    with x_connection() as d:
        image = d.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    return [(data[i + 2], data[i + 1], data[i]) for i in range(0, w * h * 4, 4)]


def frame_of(wid):
    """The window manager's frame around WID: its parent's top-level ancestor."""
    return top_level_of(wid)


def allowed_actions(wid):
    """The names of the actions the window manager offers on WID (_NET_WM_ALLOWED_ACTIONS)."""
    with x_connection() as d:
        prop = d.create_resource_object("window", wid).get_full_property(
            d.intern_atom("_NET_WM_ALLOWED_ACTIONS"), Xatom.ATOM)
        return [] if prop is None else [d.get_atom_name(a) for a in prop.value]


def hints_refuse_close(wid):
    """True when WID's Motif hints leave the close function out, so a window manager that
    honours them draws no close box and offers no close."""
    value = window_property(wid, "_MOTIF_WM_HINTS")
    if not value:
        return False
    flags, functions = value[0], value[1]
    return bool(flags & 1) and not functions & 1 and not functions & 32


def click_frame_close(wid):
    """Clicks the close button at the right end of the title bar the window manager puts over WID."""
    x, y, w, _ = geometry(frame_of(wid))
    click(x + w - 12, y + 10)


def shown_for(condition, seconds, what):
    """Checks CONDITION every 50 ms for SECONDS: it must hold throughout (what a refused
    request leaves standing, say). Fails at once when it stops holding."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        assert condition(), what
        time.sleep(0.05)
    assert condition(), what


# Longer than any double-click interval of the toolkit (Qt's default is 400 ms).
DOUBLE_CLICK_SECONDS = 0.6
_last_icon_click = 0.0


def click_icon(pid):
    """Clicks the middle of the tray icon of process PID as a click of its own, not the second
    half of a double click: once the double-click interval since the last such click is over."""
    global _last_icon_click
    icon = wait_for(lambda: tray_icon_id(pid), 10, "the program's icon in the tray")
    x, y, w, h = geometry(icon)
    wait_for(lambda: time.monotonic() - _last_icon_click > DOUBLE_CLICK_SECONDS, 2, "the double-click interval")
    click(x + w // 2, y + h // 2)
    _last_icon_click = time.monotonic()
    return icon


def start_xvfb(size, log_path):
    """A private Xvfb (SIZE like "1280x1024", 96 dpi, no TCP) on the first free display number,
    which -displayfd lets the server choose itself, so runs that start at once never collide.
    Gives the process and the display's name (":N")."""
    reader, writer = os.pipe()
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{size}x24", "-nolisten", "tcp",
             "-dpi", "96", "-noreset"], pass_fds=(writer,), stdin=subprocess.DEVNULL,
            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(writer)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([reader], [], [], 10)
        chunk = os.read(reader, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(reader)
    if not number.strip().isdigit():
        proc.kill()
        proc.wait()
        raise AssertionError(f"Xvfb did not start: {log_path}")
    return proc, ":" + number.decode().strip()
