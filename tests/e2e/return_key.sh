#!/usr/bin/env bash
# Return presses the push button that has the keyboard, in every window: a note's Delete
# reached with Tab, the colour chooser's OK; in a note's text it still starts a new line.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
printf 'three\r\n' >"$notes/Note3.TXT"
e2e_start_program "$notes" >/dev/null

# Tab leaves note 3's text for its Delete button; Return presses it.
click_into_note 3
e2e_key Tab Return
check "Tab, Return on note 3's Delete closes the note" \
    e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Pinlet Note 3$" >/dev/null 2>&1'
check_missing "and deletes its file" "$notes/Note3.TXT"
check_eq "note 2 stays" "Pinlet Note 2" "$(shown_notes)"

# In the text, Return is a new line.
click_into_note 2
e2e_key Return
e2e_type "x"
check_eq "Return in note 2's text deletes nothing" "Pinlet Note 2" "$(shown_notes)"
click_button cmdSavall
wait_no_notes
check_file_bytes "Return in the text started a new line" "$notes/Note2.TXT" 'two\r\nx\r\n'

# The colour chooser: pick Orange, Tab to OK, Return.
click_button cmdColor
click_colour_option 4
e2e_key Tab Return
check "Tab, Return on the chooser's OK closes the chooser" \
    e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Choose Color$" >/dev/null 2>&1'
click_button cmdExit
check "Exit asks its question" answer_box alt+n
check "the program ends" e2e_wait_gone "$E2E_PID" 10
check_file_bytes "OK stored Orange's code" "$notes/Note12.TXT" 'e\r\n'
e2e_finish
