#!/usr/bin/env bash
# A window manager's close (its close box, Alt+F4) never takes a note or the colour chooser
# off the screen, and never answers a question; it still closes a notice. First the bare
# WM_DELETE_WINDOW message with no window manager, then openbox with its stock Alt+F4.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
source "$(dirname "$0")/window_manager.sh"
e2e_init "$@"
e2e_start_display

# True while a visible window is titled exactly TITLE (at any depth).
shown() { client_window "$1" >/dev/null; }

# --- no window manager: the close request sent straight to the window -----------------------
notes=$E2E_TMP/bare
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
click_into_note 2
e2e_type " more"
note=$(note_wid 2)
check "the close request reaches note 2" send_close_request "$note"
sleep 0.5
check "note 2 is still on the screen" shown "Pinlet Note 2"
# What is typed next still goes into the note, and Save All saves all of it.
click_into_note 2
e2e_type " again"
click_button cmdSavall
wait_no_notes
check_file_bytes "Save All saves the note with everything typed" "$notes/Note2.TXT" 'two more again\r\n'

# A notice (New twice: the second finds note 1 unused) still closes with Escape or the request.
click_button cmdNew
e2e_wait_window "Pinlet Note 1" 5 >/dev/null
click_button cmdNew
check "Escape closes a notice" answer_box Escape
click_button cmdNew
notice=$(e2e_wait_window "Kestrow Software" 5) || notice=""
check "the close request reaches the notice" send_close_request "$notice"
check "and closes it" e2e_wait_until 5 window_gone "$notice"
check "the program runs on" kill -0 "$E2E_PID"

click_button cmdColor
click_colour_option 1
chooser=$(e2e_window_id "Choose Color")
check "the close request reaches the chooser" send_close_request "$chooser"
sleep 0.5
check "the chooser is still on the screen" shown "Choose Color"
click_colour_ok
click_button cmdExit
box=$(e2e_wait_window "Kestrow Software" 5) || box=""
check "Exit's question asks for no close box" hints_refuse_close "$box"
check "the close request reaches the question" send_close_request "$box"
sleep 0.5
check "the question is still there" shown "Kestrow Software"
check "Exit's question, answered No" answer_box alt+n
check "the program ends" e2e_wait_gone "$E2E_PID" 10
check_file_bytes "the chooser's OK stored Blue" "$notes/Note12.TXT" 'b\r\n'
check_missing "No saved nothing of note 1" "$notes/Note1.TXT"

# --- openbox: Alt+F4 on the focused window ---------------------------------------------------
start_openbox
notes=$E2E_TMP/openbox
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_launch "$notes"
E2E_WID=$(e2e_wait_until 15 client_window "Pinlets 2.0") || E2E_WID=""
require "the control window shows under openbox" test -n "$E2E_WID"
require "and so does note 2" e2e_wait_until 5 client_window "Pinlet Note 2"
check "openbox frames note 2" test "$(frame_of "$(client_window "Pinlet Note 2")")" != \
    "$(xwininfo -root | awk '/Window id:/ { print $4; exit }')"

# Note 2: typed into, Alt+F4, typed into again, Save All.
e2e_click_window "$(client_window "Pinlet Note 2")" 150 100
e2e_key ctrl+End
e2e_type " more"
e2e_key alt+F4
sleep 0.5
check "Alt+F4 leaves note 2 on the screen" shown "Pinlet Note 2"
e2e_type " again"
click_button cmdSavall
check "Save All closes the note" e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Pinlet Note 2$" >/dev/null 2>&1'
check_file_bytes "and saves everything typed into it" "$notes/Note2.TXT" 'two more again\r\n'

# The chooser: a pick, Alt+F4, then OK.
click_button cmdColor
chooser=$(e2e_wait_until 5 client_window "Choose Color") || chooser=""
require "the chooser opens" test -n "$chooser"
e2e_click_window "$chooser" $(($(px 360) + 8)) $(($(px 240) + 2 * $(px 600) + 8))
e2e_key alt+F4
sleep 0.5
check "Alt+F4 leaves the chooser on the screen" shown "Choose Color"
e2e_click_window "$chooser" $(($(px 1200) + 36)) $(($(px 3120) + 12))
check "its OK still closes it" e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Choose Color$" >/dev/null 2>&1'

# A notice: New twice, the second finds note 1 unused. It offers close, and Alt+F4 closes it.
click_button cmdNew
e2e_wait_until 5 client_window "Pinlet Note 1" >/dev/null
click_button cmdNew
notice=$(e2e_wait_until 5 client_window "Kestrow Software") || notice=""
require "New says note 1 is unused" test -n "$notice"
check "openbox offers to close the notice" grep -qx _NET_WM_ACTION_CLOSE <<<"$(allowed_actions "$notice")"
e2e_key alt+F4
check "Alt+F4 closes the notice" e2e_wait_until 5 window_gone "$notice"
check "the program runs on" kill -0 "$E2E_PID"
click_button cmdNew
notice=$(e2e_wait_until 5 client_window "Kestrow Software") || notice=""
require "New says so again" test -n "$notice"
click_frame_close "$notice"
check "the close box of its title bar closes it too" e2e_wait_until 5 window_gone "$notice"

# Exit's question: no close offered, Alt+F4 does nothing, Yes still answers it.
click_button cmdExit
question=$(e2e_wait_until 5 client_window "Kestrow Software") || question=""
require "Exit asks its question" test -n "$question"
# The question asks for no close box; openbox, which ignores that part of the hints, draws one.
check "the question's hints leave out the close function" hints_refuse_close "$question"
check "it can be moved" grep -qx _NET_WM_ACTION_MOVE <<<"$(allowed_actions "$question")"
e2e_key alt+F4
sleep 0.5
check "Alt+F4 leaves the question standing" shown "Kestrow Software"
click_frame_close "$question"
sleep 0.5
check "so does the close box of its title bar" shown "Kestrow Software"
check "the program runs on" kill -0 "$E2E_PID"
e2e_key alt+y
check "Yes answers it and the program ends" e2e_wait_gone "$E2E_PID" 10
check_file_bytes "Yes saved the empty note 1" "$notes/Note1.TXT" '\r\n'
check_file_bytes "the chooser's OK stored Green" "$notes/Note12.TXT" 'c\r\n'
check_file_bytes "note 2 is as Save All left it" "$notes/Note2.TXT" 'two more again\r\n'
e2e_finish
