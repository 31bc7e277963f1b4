#!/usr/bin/env bash
# Every note command through the menu bar's access keys, as a person at the keyboard would.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'e\r\n' >"$notes/Note12.TXT"
e2e_start_program "$notes" >/dev/null

# At start the keyboard is on New Pinlet: Return opens the first note.
e2e_key Return
check "Return on the focused New Pinlet opens note 1" e2e_wait_window "Pinlet Note 1" 5
check_eq "only note 1 opened" "Pinlet Note 1" "$(shown_notes)"
check_eq "note 1 was coloured by the stored theme at start" "246 211 0" "$(note_colour 1)"
e2e_type "keyboard note"   # a newly shown note has the keyboard focus
focus_main
e2e_key alt+f n
e2e_wait_window "Pinlet Note 2" >/dev/null
check_eq "with note 1 in use, File > New opens note 2" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
focus_main
e2e_key alt+f n
check "with note 2 unused, New says so" answer_box Return
check_eq "and opens no third note" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"

focus_main
e2e_key alt+f s
wait_no_notes
check_file_bytes "File > Save wrote note 1" "$notes/Note1.TXT" 'keyboard note\r\n'
check_file_bytes "File > Save wrote the empty note 2" "$notes/Note2.TXT" '\r\n'

focus_main
e2e_key alt+f r
e2e_wait_window "Pinlet Note 1" >/dev/null
check_eq "File > Restore shows the note with text" "Pinlet Note 1" "$(shown_notes)"

focus_main
e2e_key alt+c
check "Color opens the chooser" e2e_wait_window "Choose Color" 5
click_colour_option 1
click_colour_ok

focus_main
e2e_key alt+f d
wait_no_notes
check_eq "File > Delete leaves only the colour file" "Note12.TXT" "$(cd "$notes" && ls)"

# The same menu by mouse: File, then its second item, Restore.
printf 'by mouse\r\n' >"$notes/Note4.TXT"
read -r mx my _ _ <<<"$(e2e_geometry "$E2E_WID")"
e2e_click $((mx + 18)) $((my + 9))
sleep 0.5
e2e_click $((mx + 40)) $((my + 19 + 8 + 23 + 10))
check "File > Restore by mouse shows note 4" e2e_wait_window "Pinlet Note 4" 5

focus_main
e2e_key alt+x
answer_box alt+y
e2e_wait_gone "$E2E_PID" 10 || true
check "Exit ended the program" program_ended
check_file_bytes "the confirmed Blue was stored" "$notes/Note12.TXT" 'b\r\n'
e2e_finish
