"""What a screen reader finds in Pinlets, read through AT-SPI as Orca reads it.

Run on a display of its own and a session bus of its own, so that the accessibility bus and
its registry are private to the test:
    with-xvfb.sh dbus-run-session -- /usr/bin/python3 screen_reader_names.py PINLETS

Each case starts the real program in a fresh notes folder, reaches its windows through the
accessible tree, and works them through AT-SPI's action interface (or, for the text area's
context menu, with a right click through xdotool), as a screen-reader user would.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

import pyatspi
from gi.repository import GLib

# pyatspi reaches the interfaces through calls that GObject introspection calls deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)

PROGRAM = None

NOTES = {1: "Shopping list", 2: "Call the bank", 3: "Water the plants"}
# Carried through the run unchanged, and distinctive enough that no other text holds it.
KEPT_CODE = "Kept-Code-42"

CONTROL_BUTTONS = ["New Pinlet", "Exit Program", "Save All", "Delete All", "Restore", "Help",
                   "Print", "Choose Color"]
MENU_ITEMS = ["File", "New", "Restore", "Save", "Delete", "Print", "Color", "Help", "Contents",
              "About This Software", "Exit"]
# The chooser's options from the top down.
COLOURS = ["Yellow", "Blue", "Green", "White", "Orange"]
# The links of the help's contents, in their order on the page.
HELP_CONTENTS = ["The notes", "Where the notes are kept", "New Pinlet", "Save All", "Restore",
                 "Delete All", "Choose Color", "Print", "Exit", "The tray icon",
                 "About This Software"]


def pump(seconds):
    """Lets the AT-SPI client library take in the events that keep its tree up to date."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_until(what, probe, timeout=15):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except GLib.GError:
            found = None  # an object that went away while it was read
        if found:
            return found
        pump(0.05)
    raise AssertionError("timed out waiting for " + what)


def descendants(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        stack.extend(reversed([child for child in node]))


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def named(root, role, name):
    return [node for node in descendants(root) if node.getRoleName() == role and node.name == name]


def key(name):
    """Types a key into the window that has the keyboard, as a person would."""
    subprocess.run(["xdotool", "key", name], check=True)


def has_state(node, state):
    return node.getState().contains(state)


def inside(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y
            and inner.x + inner.width <= outer.x + outer.width
            and inner.y + inner.height <= outer.y + outer.height)


def press(node):
    """Runs the object's first action (a button's press, a menu item's click)."""
    action = node.queryAction()
    assert action.nActions > 0, "no action on " + node.name
    assert action.doAction(0), "the action was refused on " + node.name


class Program:
    """The real program in a fresh notes folder, and its application in the accessible tree."""

    def __init__(self, files, language=None):
        self.folder = tempfile.mkdtemp(prefix="pinlets-atspi-")
        for name, text in files.items():
            with open(os.path.join(self.folder, name), "wb") as out:
                out.write(text.encode("latin-1") + b"\r\n")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for key in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            env.pop(key, None)
        env["LANG"] = "C.UTF-8"
        # The program's own state goes beside the notes folder, never into the tester's home.
        env["XDG_STATE_HOME"] = self.folder + "-state"
        env.update(language or {})
        self.process = subprocess.Popen([PROGRAM], cwd=self.folder, env=env)
        self.app = wait_until("the program in the accessible tree", self._find_app)

    def _find_app(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended at start-up with %d" % self.process.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def windows(self):
        return [window for window in self.app if window is not None]

    def window(self, name):
        return wait_until("the window " + repr(name),
                          lambda: next((w for w in self.windows() if w.name == name), None))

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as source:
            return source.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.folder + "-state", ignore_errors=True)


def note_files():
    files = {"Note%d.TXT" % n: text for n, text in NOTES.items()}
    files["Note12.TXT"] = KEPT_CODE
    return files


class ProgramCase(unittest.TestCase):
    language = None

    def setUp(self):
        self.program = Program(note_files(), self.language)
        self.addCleanup(self.program.stop)
        self.control = self.program.window("Pinlets 2.0")

    def only(self, root, role, name):
        found = named(root, role, name)
        self.assertEqual(len(found), 1, "%s %r: %d found" % (role, name, len(found)))
        return found[0]


class WindowsAndNotes(ProgramCase):
    def test_windows_are_named_by_their_titles(self):
        self.assertEqual(self.program.app.name, "Pinlets")
        roles = {w.name: w.getRoleName() for w in self.program.windows()}
        for expected in ["Pinlets 2.0", "Pinlet Note 1", "Pinlet Note 2", "Pinlet Note 3"]:
            with self.subTest(window=expected):
                self.assertEqual(roles.get(expected), "frame")

    def test_control_buttons_read_their_captions(self):
        for caption in CONTROL_BUTTONS:
            with self.subTest(button=caption):
                self.only(self.control, "push button", caption)

    def test_menu_items_read_their_texts_without_the_marker(self):
        for text in MENU_ITEMS:
            with self.subTest(item=text):
                self.assertTrue(named(self.control, "menu item", text), "no menu item " + text)

    def test_each_note_names_its_text_and_its_delete_button(self):
        for number, text in NOTES.items():
            with self.subTest(note=number):
                window = self.program.window("Pinlet Note %d" % number)
                area = self.only(window, "text", "Pinlet Note %d" % number)
                self.assertEqual(text_of(area), text)
                self.only(window, "push button", "Delete Pinlet %d" % number)
                self.only(window, "image", "Push pin")

    def test_every_picture_has_a_name(self):
        self.only(self.control, "image", "Push pin")
        for window in self.program.windows():
            for node in descendants(window):
                if node.getRoleName() == "image":
                    with self.subTest(window=window.name):
                        self.assertEqual(node.name, "Push pin")

    def test_the_colour_code_box_is_not_exposed(self):
        for node in descendants(self.program.app):
            for what, value in (("name", node.name), ("description", node.description),
                                ("text", text_of(node))):
                with self.subTest(role=node.getRoleName(), name=node.name, field=what):
                    self.assertNotIn(KEPT_CODE, value or "")
        # The control window's one text box is the code box.
        self.assertEqual([n for n in descendants(self.control) if n.getRoleName() == "text"], [])


class ColourChooser(ProgramCase):
    def test_options_are_named_by_their_colours(self):
        press(self.only(self.control, "push button", "Choose Color"))
        chooser = self.program.window("Choose Color")
        self.assertEqual(chooser.getRoleName(), "frame")
        options = [n for n in descendants(chooser) if n.getRoleName() == "radio button"]
        self.assertEqual([o.name for o in options], ["Yellow", "Blue", "Green", "White", "Orange"])
        self.only(chooser, "push button", "OK")

        # Orange picked and confirmed: the code in force is now "e", and still nothing reads it,
        # nor tells of it as it changes.
        changes = []

        def on_text_changed(event):
            changes.append((event.source.getRoleName(), event.any_data))

        pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, on_text_changed,
                        "object:text-changed")
        orange = options[4]
        press(orange)
        wait_until("Orange selected", lambda: orange.getState().contains(pyatspi.STATE_CHECKED))
        press(self.only(chooser, "push button", "OK"))
        wait_until("the chooser closed",
                   lambda: all(w.name != "Choose Color" for w in self.program.windows()))
        pump(1)
        self.assertEqual([c for c in changes if c[1] in (KEPT_CODE, "e")], [])
        for node in descendants(self.program.app):
            with self.subTest(role=node.getRoleName(), name=node.name):
                self.assertNotEqual(text_of(node), "e")
                self.assertNotEqual(node.name, "e")


class ColourOptions(ProgramCase):
    """Each option is a radio button read once, by its colour, with its state. (Qt 6.4's bridge
    passes on no checkable state at all; tst_accessiblenames checks it on Qt's side.)"""

    def setUp(self):
        super().setUp()
        press(self.only(self.control, "push button", "Choose Color"))
        self.chooser = self.program.window("Choose Color")
        self.options = [n for n in descendants(self.chooser) if n.getRoleName() == "radio button"]

    def checked(self):
        return [o.name for o in self.options if has_state(o, pyatspi.STATE_CHECKED)]

    def test_each_colour_is_read_once(self):
        self.assertEqual([o.name for o in self.options], COLOURS)
        for colour in COLOURS:
            with self.subTest(colour=colour):
                readers = [(n.getRoleName(), n.name) for n in descendants(self.chooser)
                           if n.name == colour or text_of(n) == colour]
                self.assertEqual(readers, [("radio button", colour)])

    def test_the_picked_colour_reads_as_checked(self):
        # The chooser opens with nothing picked and the focus on the first option.
        wait_until("the focus on Yellow", lambda: has_state(self.options[0], pyatspi.STATE_FOCUSED))
        self.assertEqual(self.checked(), [])
        steps = [("space", "Yellow"), ("Down", "Blue"), ("Down", "Green"), ("Down", "White"),
                 ("Down", "Orange"), ("Up", "White")]
        for name, colour in steps:
            with self.subTest(key=name, colour=colour):
                key(name)
                picked = self.options[COLOURS.index(colour)]
                wait_until(colour + " in focus", lambda: has_state(picked, pyatspi.STATE_FOCUSED))
                wait_until(colour + " alone checked", lambda: self.checked() == [colour])


class HelpLinks(ProgramCase):
    def test_help_links_are_links_that_lead_to_their_topics(self):
        press(self.only(self.control, "push button", "Help"))
        viewer = self.program.window("Pinlets Help - Contents")
        page = self.only(viewer, "label", "Help text")
        links = [n for n in descendants(viewer) if n.getRoleName() == "link"]
        self.assertEqual([link.name for link in links[:len(HELP_CONTENTS)]], HELP_CONTENTS)
        # The first link stands at the top of the page on show, where a reader's pointer finds it.
        first = links[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        shown = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertGreater(first.width * first.height, 0)
        self.assertTrue(inside(first, shown), "the link at %s, the page at %s" % (first, shown))
        self.assertTrue(has_state(links[0], pyatspi.STATE_SHOWING))

        press(self.only(viewer, "link", "Choose Color"))
        wait_until("the Choose Color topic", lambda: viewer.name == "Pinlets Help - Choose Color")


class AboutWindow(ProgramCase):
    def test_about_window_from_the_help_menu(self):
        press(named(self.control, "menu item", "About This Software")[0])
        about = self.program.window("About This Software")
        self.assertEqual(about.getRoleName(), "frame")
        self.only(about, "image", "Push pin")
        self.only(about, "label", "Pinlets v.2.0")
        press(self.only(about, "push button", "OK"))
        wait_until("the About window closed",
                   lambda: all(w.name != "About This Software" for w in self.program.windows()))


def exit_question(case, yes, no):
    """Exit asks its question; No ends the program, which writes the colour file."""
    press(case.only(case.control, "push button", "Exit Program"))
    box = case.program.window("Kestrow Software")
    case.assertEqual(box.getRoleName(), "dialog")
    question = "Do you want to save all open pinlets ?"
    case.assertEqual(box.description, question)
    case.only(box, "label", question)
    case.only(box, "image", "Question")
    case.only(box, "push button", yes)
    press(case.only(box, "push button", no))
    case.assertEqual(case.program.process.wait(15), 0)
    case.assertEqual(case.program.file("Note12.TXT"), KEPT_CODE.encode() + b"\r\n")


class Question(ProgramCase):
    def test_exit_question_reads_its_text_and_buttons(self):
        exit_question(self, "Yes", "No")


class GermanUser(ProgramCase):
    language = {"LANG": "de_DE.UTF-8", "LANGUAGE": "de"}

    def test_text_area_menu_is_in_german(self):
        shown = []

        def on_showing(event):
            if event.detail1 and event.source.getRoleName() == "popup menu":
                shown.append(event.source)

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, on_showing,
                        "object:state-changed:showing")
        window = self.program.window("Pinlet Note 1")
        area = self.only(window, "text", "Pinlet Note 1")
        box = area.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "3"], check=True)
        menu = wait_until("the text area's menu", lambda: shown and shown[-1])
        items = [n.name.split("\t")[0] for n in menu if n.getRoleName() == "menu item"]
        self.assertEqual(items, ["Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                                 "Einfügen", "Löschen", "Alles auswählen"])
        subprocess.run(["xdotool", "key", "Escape"], check=True)

    def test_program_texts_stay_english(self):
        for caption in CONTROL_BUTTONS:
            with self.subTest(button=caption):
                self.only(self.control, "push button", caption)
        for text in MENU_ITEMS:
            with self.subTest(item=text):
                self.assertTrue(named(self.control, "menu item", text), "no menu item " + text)

    def test_question_answers_in_german(self):
        exit_question(self, "Ja", "Nein")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
