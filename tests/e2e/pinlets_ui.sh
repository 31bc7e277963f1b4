# shellcheck shell=bash
# What a person sees of Pinlets, for the end-to-end scripts: where the control window's
# buttons and the notes' parts are on the screen. Sourced after harness.sh; the display
# runs at 96 DPI, so a pixel is 15 twips.

# Twips to pixels at 96 DPI.
px() { echo $(($1 / 15)); }

# The control window's inner area: "X Y" of its upper-left corner, below the menu bar.
main_inner_origin() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$E2E_WID")"
    echo "$x $((y + h - $(px 2655)))"
}

# Clicks one of the control window's buttons by its name.
click_button() {
    local x y left top
    case $1 in
        cmdNew) left=120 top=360 ;;
        cmdColor) left=1920 top=360 ;;
        cmdSavall) left=120 top=960 ;;
        cmdRestore) left=1920 top=960 ;;
        cmdDelall) left=120 top=1560 ;;
        cmdPrint) left=1920 top=1560 ;;
        cmdHelp) left=120 top=2160 ;;
        cmdExit) left=1920 top=2160 ;;
        *) echo "unknown button $1" >&2; return 1 ;;
    esac
    read -r x y <<<"$(main_inner_origin)"
    e2e_click $((x + $(px "$left") + 44)) $((y + $(px "$top") + 12))
}

# Gives the control window the keyboard, as a click on its pad would.
focus_main() {
    local x y
    read -r x y <<<"$(main_inner_origin)"
    e2e_click $((x + $(px 1440) + 16)) $((y + $(px 1000)))
}

# The window id of note N, shown.
note_wid() { e2e_window_id "Pinlet Note $1"; }

# Clicks into note N's text and moves the cursor to its end, ready for typing.
click_into_note() {
    e2e_click_window "$(note_wid "$1")" 150 100 && e2e_key ctrl+End
}

# The shown note windows' titles, on one line.
shown_notes() { e2e_visible_titles | grep '^Pinlet Note ' | sort -V | tr '\n' ' ' | sed 's/ $//'; }

# True while the control window is not on the screen.
control_window_hidden() { ! e2e_window_id "Pinlets 2.0" >/dev/null 2>&1; }

# True once window WID is no longer on the screen.
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Waits until no note window is on the screen, as after Save All or Delete All.
wait_no_notes() {
    e2e_wait_until 5 bash -c '[ -z "$(xdotool search --onlyvisible --name "^Pinlet Note" 2>/dev/null)" ]' >/dev/null
}

# True once the program last started has ended.
program_ended() { ! kill -0 "$E2E_PID" 2>/dev/null; }

# Left-clicks the middle of window WID.
click_centre() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$1")"
    e2e_click $((x + w / 2)) $((y + h / 2))
}

# Waits for a message box, presses KEYS in it and waits for that box to go.
answer_box() {
    local box
    box=$(e2e_wait_window "Kestrow Software" 10) || return 1
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    e2e_key "$@"
    e2e_wait_until 10 window_gone "$box" >/dev/null
}

# Ends the program through Exit and its question, answered with KEY (alt+y or alt+n).
exit_with() {
    click_button cmdExit
    answer_box "$1"
    e2e_wait_gone "$E2E_PID" 10
}

# Clicks option I (0 Yellow, 1 Blue, 2 Green, 3 White, 4 Orange) in the open colour chooser.
click_colour_option() {
    local chooser
    chooser=$(e2e_wait_window "Choose Color" 5) || return 1
    e2e_click_window "$chooser" $(($(px 360) + 8)) $(($(px 240) + $1 * $(px 600) + 8))
}

# Clicks the colour chooser's OK button and waits for the chooser to go.
click_colour_ok() {
    local chooser
    chooser=$(e2e_wait_window "Choose Color" 5) || return 1
    e2e_click_window "$chooser" $(($(px 1200) + 36)) $(($(px 3120) + 12))
    e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Choose Color$" >/dev/null 2>&1' >/dev/null
}
