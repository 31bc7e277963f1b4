#!/usr/bin/env bash
# A signal to stop while a note cannot be written: the note's text is kept in its record, the
# program ends with a failure status and names the note and where its text went, and the next
# start shows that text.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
for signal in TERM HUP INT; do
    printf 'locked\r\n' >"$notes/Note3.TXT"
    chmod 444 "$notes/Note3.TXT"
    printf 'five\r\n' >"$notes/Note5.TXT"
    : >"$E2E_TMP/pinlets.log"
    e2e_start_program "$notes" >/dev/null
    e2e_wait_window "Pinlet Note 3" >/dev/null
    click_into_note 3
    e2e_type " edit"
    click_into_note 5
    e2e_type " more"
    kill -s "$signal" "$E2E_PID"
    status=0
    e2e_wait_gone "$E2E_PID" 10 || status=$?
    check "SIG$signal with an unsaved note ends with a failure status" test "$status" -ne 0 -a "$status" -ne 124
    check "SIG$signal: standard error names the note and its record" \
        grep -q "Pinlet 3 could not be saved to Note3.TXT.*kept in .pinlets/recovery/Note3.rec" "$E2E_TMP/pinlets.log"
    check_file_bytes "SIG$signal: the read-only file is unchanged" "$notes/Note3.TXT" 'locked\r\n'
    check_file_bytes "SIG$signal: the other note was saved" "$notes/Note5.TXT" 'five more\r\n'
    check "SIG$signal: the record holds the typed text" grep -q $'locked edit\r$' "$notes/.pinlets/recovery/Note3.rec"

    # Note3.TXT is still read-only at the next start: the kept text takes the first free slot.
    e2e_start_program "$notes" >/dev/null
    e2e_wait_window "Pinlet Note 1" 5 >/dev/null
    check_eq "SIG$signal: the next start shows the kept text beside the others" \
        "Pinlet Note 1 Pinlet Note 3 Pinlet Note 5" "$(shown_notes)"
    check_file_bytes "SIG$signal: the kept text is in Note1.TXT" "$notes/Note1.TXT" 'locked edit\r\n'
    check_file_bytes "SIG$signal: Note3.TXT still holds its own text" "$notes/Note3.TXT" 'locked\r\n'
    check "SIG$signal: no record is left" test -z "$(ls -A "$notes/.pinlets/recovery")"
    exit_with alt+n || true
    rm -f "$notes"/Note*.TXT
done

# With every note saved, a signal ends the program as successfully as Exit.
e2e_start_program "$notes" >/dev/null
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
e2e_type "saved"
kill -TERM "$E2E_PID"
status=0
e2e_wait_gone "$E2E_PID" 10 || status=$?
check_eq "SIGTERM with every note saved ends with status 0" 0 "$status"
check_file_bytes "and the note is saved" "$notes/Note1.TXT" 'saved\r\n'
e2e_finish
