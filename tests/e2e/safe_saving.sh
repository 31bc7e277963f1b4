#!/usr/bin/env bash
# No note is lost to a save: New never takes the slot of a saved note, and a note whose file
# cannot be written stays on the screen with a message naming it.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'keep me\r\n' >"$notes/Note1.TXT"
e2e_start_program "$notes" >/dev/null
click_button cmdSavall
wait_no_notes
check_file_bytes "Save All keeps note 1 as it was" "$notes/Note1.TXT" 'keep me\r\n'

click_button cmdNew
e2e_wait_window "Pinlet Note 2" >/dev/null
check_eq "New after Save All passes over the saved note 1" "Pinlet Note 2" "$(shown_notes)"
e2e_type "new one"
click_button cmdSavall
wait_no_notes
check_file_bytes "Note1.TXT still holds its note" "$notes/Note1.TXT" 'keep me\r\n'
check_file_bytes "the new note went to Note2.TXT" "$notes/Note2.TXT" 'new one\r\n'

# A read-only note file: Save All keeps that note open and says so.
printf 'locked\r\n' >"$notes/Note3.TXT"
chmod 444 "$notes/Note3.TXT"
click_button cmdRestore
e2e_wait_window "Pinlet Note 3" >/dev/null
click_into_note 3
e2e_type " edit"
click_button cmdSavall
check "Save All reports the note it could not save" answer_box Return
check_eq "the unsaved note stays on the screen" "Pinlet Note 3" "$(shown_notes)"
check_file_bytes "the read-only file is unchanged" "$notes/Note3.TXT" 'locked\r\n'
check_eq "and keeps its mode" "444" "$(stat -c %a "$notes/Note3.TXT")"
check_file_bytes "the other notes were saved" "$notes/Note1.TXT" 'keep me\r\n'

# Exit answered Yes asks again before losing that note; No keeps the program running.
click_button cmdExit
answer_box alt+y
check "Exit asks whether to exit without the unsaved note" answer_box alt+n
check "the program still runs" kill -0 "$E2E_PID"
check_eq "with the unsaved note on the screen" "Pinlet Note 3" "$(shown_notes)"
check_missing "no colour file yet" "$notes/Note12.TXT"
click_button cmdExit
answer_box alt+y
answer_box alt+y
e2e_wait_gone "$E2E_PID" 10 || true
check "Yes to exit anyway ends the program" program_ended
check_file_bytes "the colour file is written" "$notes/Note12.TXT" '\r\n'
check_file_bytes "the read-only file is still unchanged" "$notes/Note3.TXT" 'locked\r\n'
e2e_finish
