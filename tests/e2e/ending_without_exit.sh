#!/usr/bin/env bash
# Ending without Exit loses nothing: a signal to stop, or the display going away, saves every
# shown note and the colour code without asking.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'd\r\n' >"$notes/Note12.TXT"
printf 'hidden note file\r\n' >"$notes/Note5.TXT"
for signal in TERM HUP INT; do
    e2e_start_program "$notes" >/dev/null
    click_button cmdNew
    e2e_wait_window "Pinlet Note 1" >/dev/null
    e2e_type "typed before SIG$signal"
    kill -s "$signal" "$E2E_PID"
    e2e_wait_gone "$E2E_PID" 10 || true
    check "SIG$signal ends the program" program_ended
    check_file_bytes "SIG$signal saved the typed note" "$notes/Note1.TXT" "typed before SIG$signal\\r\\n"
    check_file_bytes "SIG$signal kept the colour code" "$notes/Note12.TXT" 'd\r\n'
    check_file_bytes "SIG$signal left the other note" "$notes/Note5.TXT" 'hidden note file\r\n'
    rm "$notes/Note1.TXT"
done

e2e_start_program "$notes" >/dev/null
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
e2e_type "typed before the display went away"
kill "$E2E_XVFB_PID"
e2e_wait_gone "$E2E_PID" 10 || true
check "the program ends with its display" program_ended
check_file_bytes "the typed note was saved" "$notes/Note1.TXT" 'typed before the display went away\r\n'
check_file_bytes "the colour code was kept" "$notes/Note12.TXT" 'd\r\n'
e2e_finish
