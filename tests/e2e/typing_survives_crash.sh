#!/usr/bin/env bash
# What is typed survives the program being killed: a second after the typing stops it is kept
# aside in the notes folder's hidden ".pinlets/recovery", the note files stay as they were
# until the user saves, and the next start puts the text back into its note.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
records=$notes/.pinlets/recovery
mkdir -p "$notes"

# True when FILE is a whole record: its header's length and SHA-256 match the bytes after it.
record_whole() {
    local file=$1 header_size length sum
    [[ "$(head -n 1 "$file")" == "Pinlets recovery record" ]] || return 1
    header_size=$(head -n 6 "$file" | wc -c)
    [[ -z "$(sed -n 6p "$file")" ]] || return 1
    length=$(sed -n 's/^length //p' "$file")
    sum=$(sed -n 's/^sha256 //p' "$file")
    [[ "$length" == "$(tail -c +"$((header_size + 1))" "$file" | wc -c)" ]] || return 1
    [[ "$sum" == "$(tail -c +"$((header_size + 1))" "$file" | sha256sum | cut -d' ' -f1)" ]]
}
# The note bytes a record holds.
record_text() {
    local header_size
    header_size=$(head -n 6 "$1" | wc -c)
    tail -c +"$((header_size + 1))" "$1"
}
visible_files() { (cd "$notes" && ls | tr '\n' ' ' | sed 's/ $//'); }
no_records() { [[ -z "$(ls -A "$records" 2>/dev/null)" ]]; }
crash() {
    kill -KILL "$E2E_PID"
    e2e_wait_gone "$E2E_PID" 10 || true
}

# --- kill -9 a second after typing into an existing note and into a new one ---------------
printf 'old two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 2" >/dev/null
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
e2e_type "fresh note"
click_into_note 2
e2e_type " and more"
sleep 1
crash
check_file_bytes "the killed run left Note2.TXT as it was" "$notes/Note2.TXT" 'old two\r\n'
check_eq "and wrote no Note1.TXT nor any other visible file" "Note2.TXT" "$(visible_files)"
check_eq "the recovery folder is the user's alone" "700" "$(stat -c %a "$records")"
check "the new note's record is whole" record_whole "$records/Note1.rec"
check "the existing note's record is whole" record_whole "$records/Note2.rec"

e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 1" 5 >/dev/null
check_eq "the next start shows both typed notes" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check_file_bytes "the new note's text is in Note1.TXT" "$notes/Note1.TXT" 'fresh note\r\n'
check_file_bytes "the typed text is in Note2.TXT" "$notes/Note2.TXT" 'old two and more\r\n'
check "their records are gone" no_records
# What the windows hold goes on from the recovered text.
click_into_note 2
e2e_type "!"
click_button cmdSavall
wait_no_notes
check_file_bytes "note 2's window held the recovered text" "$notes/Note2.TXT" 'old two and more!\r\n'
exit_with alt+y || true
rm -f "$notes"/Note*.TXT

# --- kill -9 in the middle of a burst of typing, three times --------------------------------
# Lower case only: the typist runs on after the kill, and a shift key it held would stay down.
burst="the quick brown fox jumps over the lazy dog again and again and again until it stops here"
for delay in 0.7 1.6 2.5; do
    e2e_start_program "$notes" >/dev/null
    click_button cmdNew
    e2e_wait_window "Pinlet Note 1" >/dev/null
    xdotool type --delay 25 -- "$burst" &
    typist=$!
    sleep "$delay"
    crash
    wait "$typist" 2>/dev/null || true
    check_missing "a burst killed after ${delay}s left no note file" "$notes/Note1.TXT"
    if [[ -e "$records/Note1.rec" ]]; then
        check "its record is whole (${delay}s)" record_whole "$records/Note1.rec"
        kept=$(record_text "$records/Note1.rec")
        kept=${kept%$'\r'}
        check "its record holds the start of what was typed (${delay}s)" test "${burst#"$kept"}" != "$burst" -o -z "$kept"
    else
        check "no record only when the kill came before the first one was due (${delay}s)" test "$delay" = 0.7
    fi
    e2e_start_program "$notes" >/dev/null
    if [[ -e "$notes/Note1.TXT" ]]; then
        kept=$(tr -d '\r' <"$notes/Note1.TXT")
        check "the next start wrote a beginning of the burst (${delay}s)" test "${burst#"$kept"}" != "$burst"
    fi
    check "and left no record (${delay}s)" no_records
    exit_with alt+n || true
    rm -f "$notes"/Note*.TXT
done

# --- a note file changed by hand between the crash and the next start -----------------------
printf 'old two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 2" >/dev/null
click_into_note 2
e2e_type " typed"
sleep 1
crash
printf 'changed by hand\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 1" 5 >/dev/null
check_file_bytes "the hand-made change stays in Note2.TXT" "$notes/Note2.TXT" 'changed by hand\r\n'
check_file_bytes "the typed text went into the first empty slot" "$notes/Note1.TXT" 'old two typed\r\n'
check_eq "both are shown" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check "standard error says where the typed text went" grep -q "Pinlet 2 .*Note2.TXT.* now in Note1.TXT" "$E2E_TMP/pinlets.log"
check "no record is left" no_records
exit_with alt+n || true
rm -f "$notes"/Note*.TXT

# --- the display goes away after the typing was recorded: saved once, never recovered twice ----
printf 'old two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 2" >/dev/null
click_into_note 2
e2e_type " typed"
require "the typing was recorded" e2e_wait_until 3 test -s "$records/Note2.rec"
kill "$E2E_XVFB_PID"
e2e_wait_gone "$E2E_PID" 10 || true
check_file_bytes "the display's end saved the note" "$notes/Note2.TXT" 'old two typed\r\n'
check "and dropped its record" no_records
e2e_start_display 1280x1024
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 2" 5 >/dev/null
check_eq "the next start shows the note once" "Pinlet Note 2" "$(shown_notes)"
check_missing "and makes no copy of it" "$notes/Note1.TXT"
exit_with alt+n || true
e2e_finish
