#!/usr/bin/env bash
# A whole run as a person does it with the mouse: a saved note at start, typing, New, Save
# All, Restore, a colour picked and confirmed, Exit answered Yes, and the next start showing
# the same notes in that colour. The files are checked byte for byte after every step.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
check_eq "note 2 is shown at start" "Pinlet Note 2" "$(shown_notes)"

click_into_note 2
e2e_type " typed"
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
check_eq "New shows note 1, the first free slot" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check_eq "New shows the pad colour" "255 255 192" "$(note_colour 1)"
check_file_bytes "typing saves nothing yet" "$notes/Note2.TXT" 'two\r\n'
check_missing "New writes no file" "$notes/Note1.TXT"

click_into_note 1
e2e_type "first"
e2e_key Return
e2e_type "line, \"two\" "
click_button cmdSavall
wait_no_notes
check_eq "Save All closes every note" "" "$(shown_notes)"
check_file_bytes "Save All wrote note 1 with CR LF breaks" "$notes/Note1.TXT" 'first\r\nline, "two" \r\n'
check_file_bytes "Save All wrote note 2" "$notes/Note2.TXT" 'two typed\r\n'
check_missing "Save All writes no colour file" "$notes/Note12.TXT"
check_eq "Save All leaves only notes 1 and 2" "Note1.TXT Note2.TXT" "$(cd "$notes" && ls | tr '\n' ' ' | sed 's/ $//')"

click_button cmdRestore
e2e_wait_window "Pinlet Note 2" >/dev/null
check_eq "Restore brings notes 1 and 2 back" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"

click_button cmdColor
e2e_wait_window "Choose Color" >/dev/null
check_eq "the chooser picks nothing when it opens" "255 255 192" "$(note_colour 2)"
click_colour_option 2
check_eq "picking Green colours note 1" "204 255 204" "$(note_colour 1)"
check_eq "picking Green colours note 2" "204 255 204" "$(note_colour 2)"
click_colour_ok
check_missing "OK writes no file" "$notes/Note12.TXT"

click_into_note 2
e2e_type " again"
exit_with alt+y
check "Exit ended the program" program_ended
check_eq "no window of the program is left" "" "$(e2e_visible_titles all)"
check_file_bytes "Exit saved the colour code" "$notes/Note12.TXT" 'c\r\n'
check_file_bytes "Exit saved note 2's edit" "$notes/Note2.TXT" 'two typed again\r\n'
check_file_bytes "Exit kept note 1" "$notes/Note1.TXT" 'first\r\nline, "two" \r\n'

e2e_start_program "$notes" >/dev/null
check_eq "the next start shows the same notes" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check_eq "in the chosen colour" "204 255 204" "$(note_colour 1)"
exit_with alt+n
check_file_bytes "No still writes the colour code" "$notes/Note12.TXT" 'c\r\n'
check_file_bytes "No leaves the notes" "$notes/Note2.TXT" 'two typed again\r\n'
e2e_finish
