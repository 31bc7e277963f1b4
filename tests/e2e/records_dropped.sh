#!/usr/bin/env bash
# A note's record of typed text lives only while the note differs from its file: every
# command that makes them equal again drops it, and Exit drops it whatever the answer.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
record=$notes/.pinlets/recovery/Note2.rec
mkdir -p "$notes"
record_gone() { [[ ! -e "$record" ]]; }

# command | what Note2.TXT holds afterwards | whether the program ends
rows=(
    "Save All|old two typed\\r\\n|runs"
    "Restore|old two\\r\\n|runs"
    "Delete All||runs"
    "note's Delete||runs"
    "Exit, No|old two\\r\\n|ends"
    "Exit, Yes|old two typed\\r\\n|ends"
)
for row in "${rows[@]}"; do
    IFS='|' read -r command expected ending <<<"$row"
    printf 'old two\r\n' >"$notes/Note2.TXT"
    e2e_start_program "$notes" >/dev/null
    e2e_wait_window "Pinlet Note 2" >/dev/null
    click_into_note 2
    e2e_type " typed"
    require "$command: typing makes a record" e2e_wait_until 3 test -s "$record"
    case $command in
        "Save All") click_button cmdSavall ;;
        Restore) click_button cmdRestore ;;
        "Delete All") click_button cmdDelall ;;
        "note's Delete") click_note_delete 2 ;;
        "Exit, No") exit_with alt+n || true ;;
        "Exit, Yes") exit_with alt+y || true ;;
    esac
    check "$command drops the record" e2e_wait_until 5 record_gone
    if [[ -z "$expected" ]]; then
        check_missing "$command: Note2.TXT" "$notes/Note2.TXT"
    else
        check_file_bytes "$command: Note2.TXT" "$notes/Note2.TXT" "$expected"
    fi
    if [[ $ending == runs ]]; then
        # The record stays gone: no late write brings it back.
        sleep 1.5
        check "$command: the record does not come back" record_gone
        exit_with alt+n || true
    fi
    check "$command: the program has ended" program_ended
    check "$command: nothing is left in the recovery folder" test -z "$(ls -A "$notes/.pinlets/recovery")"
    rm -f "$notes"/Note*.TXT
done
e2e_finish
