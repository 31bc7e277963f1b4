"""The tray icon as a person uses it: the note-pad icon with its tip stands in the notification
area; a click on it hides the control window and leaves every note where and as it was; the
next click asks whether to restore the window, Yes brings it back and No ends the program
through Exit. The icon's menu (right button) does the same through "Hide" and "Restore...".
Without a notification area the control window stays on the screen."""

import pytest

import pinlets_driver as ui


def note_scene(pid):
    """The visible note windows with their places."""
    return [(title, ui.geometry(ui.window_id(title, pid))) for title in ui.shown_notes(pid)]


def no_question():
    return not ui.windows(ui.BOX_TITLE)


def choose_from_icon_menu(pid, icon, entry):
    """Opens the icon's menu with the right button and clicks its entry ENTRY (1 "Hide",
    2 "Restore..."), the menu's two entries sharing its height."""
    # The notification area may still be laying its icons out when the first click goes, so a
    # click that opened nothing is given again, at the icon's place as it is then.
    for attempt in range(3):
        x, y, w, h = ui.geometry(icon)
        ui.click(x + w // 2, y + h // 2, button=3)
        try:
            menu = ui.wait_for(lambda: ui.process_windows(pid, override_redirect=True), 5, "the icon's menu")[0]
            break
        except AssertionError:
            if attempt == 2:
                raise
    mx, my, mw, mh = ui.geometry(menu)
    ui.click(mx + mw // 2, my + mh * (2 * entry - 1) // 4)
    return menu


def test_hide_and_restore(notes, tray, start_program):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    (notes / "Note7.TXT").write_bytes(b"seven\r\n")
    proc = start_program(notes)
    main = proc.main
    icon = ui.wait_for(lambda: ui.tray_icon_id(proc.pid), 10, "the program's icon in the tray")
    assert ui.wm_class(ui.top_level_of(icon))[1] == "trayer", "the icon sits in trayer's notification area"
    ix, iy, iw, ih = ui.geometry(icon)
    colours = ui.screen_colours(ix + (iw - 14) // 2, iy + (ih - 14) // 2, 14, 14)
    r, g, b = (sum(c[i] for c in colours) / len(colours) for i in range(3))
    assert r > 150 and g > 120 and b < 100, f"the icon shows the yellow note-pad (mean colour {r:.0f} {g:.0f} {b:.0f})"

    # Resting the pointer on the icon shows its tip, one short word.
    ui.pointer_to(ix + iw // 2 - 3, iy + ih // 2)
    ui.pointer_to(ix + iw // 2, iy + ih // 2)
    tip = ui.wait_for(lambda: ui.process_windows(proc.pid, window_type="_NET_WM_WINDOW_TYPE_TOOLTIP"), 10,
                      "the icon's tip")[0]
    _, _, tip_w, tip_h = ui.geometry(tip)
    assert 30 <= tip_w <= 80 and tip_h <= 30, f"the tip is one short word ({tip_w}x{tip_h} pixels)"

    before = note_scene(proc.pid)
    assert [title for title, _ in before] == ["Pinlet Note 2", "Pinlet Note 7"]
    place = ui.geometry(main)

    # A click hides the control window, and nothing else changes.
    ui.click_icon(proc.pid)
    ui.wait_window_gone(main, 5)
    ui.shown_for(lambda: note_scene(proc.pid) == before, 0.3, "the notes stay where and as they were")
    assert proc.poll() is None, "the program keeps running"
    assert no_question(), "no question is asked on hiding"

    # The next click, one of its own, asks the restore question; Yes brings the window back, active.
    ui.click_icon(proc.pid)
    box = ui.wait_window(ui.BOX_TITLE, 5)
    assert not ui.viewable(main), "the control window stays hidden while the question is open"
    ui.keys("alt+y")
    ui.wait_window(ui.CONTROL_TITLE, 5)
    assert ui.geometry(main) == place, "it comes back at its place"
    ui.wait_for(lambda: ui.focused_window() == main, 5, "the control window to take the keyboard")
    ui.wait_window_gone(box, 5)
    assert note_scene(proc.pid) == before, "the notes are still where and as they were"

    # The icon's menu: Hide, then Restore... with Yes.
    choose_from_icon_menu(proc.pid, icon, 1)
    ui.wait_window_gone(main, 5)
    assert note_scene(proc.pid) == before, "the notes stay put after Hide"
    menu = choose_from_icon_menu(proc.pid, icon, 2)
    ui.wait_window(ui.BOX_TITLE, 5)
    ui.keys("alt+y")
    ui.wait_window(ui.CONTROL_TITLE, 5)
    ui.wait_window_gone(menu, 5)

    # A click while the window is shown hides it again: the click follows the window's state.
    ui.click_icon(proc.pid)
    ui.wait_window_gone(main, 5)
    assert proc.poll() is None, "the program is still running"


@pytest.mark.parametrize("answer, edit, note2", [
    ("alt+n", False, b"two\r\n"),
    ("alt+y", True, b"two more\r\n"),
], ids=["no-then-no", "no-then-yes"])
def test_no_to_restore_ends_through_exit(answer, edit, note2, notes, tray, start_program):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    proc = start_program(notes)
    if edit:
        ui.click_into_note(2)
        ui.type_text(" more")
    ui.click_icon(proc.pid)
    ui.wait_window_gone(proc.main, 5)
    ui.click_icon(proc.pid)
    restore = ui.wait_window(ui.BOX_TITLE, 5)
    ui.keys("alt+n")
    ui.wait_window_gone(restore, 5)
    # Exit asks its own question about saving the notes.
    ui.wait_window(ui.BOX_TITLE, 5)
    ui.keys(answer)
    assert proc.wait(10) == 0, "the program ends"
    assert [t for t in ui.titles() if t != "panel"] == [], "no window of the program is left"
    assert (notes / "Note2.TXT").read_bytes() == note2
    assert (notes / "Note12.TXT").read_bytes() == b"\r\n", "Exit writes the colour file"


def test_no_notification_area(notes, display, start_program, request):
    (notes / "Note2.TXT").write_bytes(b"two\r\n")
    proc = start_program(notes)
    scene = ["Pinlet Note 2", "Pinlets 2.0"]
    ui.shown_for(lambda: proc.poll() is None and ui.tray_icon_id(proc.pid) is None and ui.titles(proc.pid) == scene,
                 1.0, "the program runs without an icon, its control window and note on the screen")
    # A notification area that turns up later changes nothing: the control window stays.
    request.getfixturevalue("tray")
    ui.shown_for(lambda: proc.poll() is None and ui.titles(proc.pid) == scene, 1.0,
                 "the control window is still shown")
