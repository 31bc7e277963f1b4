#!/usr/bin/env bash
# Text comes back as it went out, with real key presses on the real program: a note whose
# file has a byte-order mark before bytes that are no UTF-8 is edited, U+FDD0 and U+2029 are
# typed into a new note, Exit saves both, and a colour code of 40,000 characters goes out
# whole. Every file is checked byte for byte, then read again by the next start.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf '\xef\xbb\xbfcaf\xe9 \xff\xfe end\r\n' >"$notes/Note1.TXT"
code=$(printf '0123456789%.0s' $(seq 4000))
printf '%s\r\nsecond line\r\n' "$code" >"$notes/Note12.TXT"
e2e_start_program "$notes" >/dev/null
check_eq "note 1 is shown at start" "Pinlet Note 1" "$(shown_notes)"

click_into_note 1
e2e_type "!"
click_button cmdNew
e2e_wait_window "Pinlet Note 2" >/dev/null
click_into_note 2
# "a", U+FDD0, "b", U+2029, "c" in UTF-8; xdotool maps a spare key to each character that no
# key of the keyboard carries, for the time it types it.
e2e_type "$(printf 'a\xef\xb7\x90b\xe2\x80\xa9c')"
exit_with alt+y
check "Exit ended the program" program_ended
check_file_bytes "the edit kept every other byte of note 1" "$notes/Note1.TXT" '\xef\xbb\xbfcaf\xe9 \xff\xfe end!\r\n'
check_file_bytes "U+FDD0 and U+2029 were saved as typed" "$notes/Note2.TXT" \
    '\xef\xbb\xbfa\xef\xb7\x90b\xe2\x80\xa9c\r\n'
check_file_bytes "the colour code went out whole" "$notes/Note12.TXT" "$code\\r\\n"

e2e_start_program "$notes" >/dev/null
check_eq "the next start shows both notes" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
exit_with alt+y
check_file_bytes "unedited, note 1 is written back byte for byte" "$notes/Note1.TXT" '\xef\xbb\xbfcaf\xe9 \xff\xfe end!\r\n'
check_file_bytes "unedited, note 2 is written back byte for byte" "$notes/Note2.TXT" \
    '\xef\xbb\xbfa\xef\xb7\x90b\xe2\x80\xa9c\r\n'
check_file_bytes "the colour code is still whole" "$notes/Note12.TXT" "$code\\r\\n"
e2e_finish
