#!/usr/bin/env bash
# Every Yes/No question of the program against every key a person might try on it: only Yes
# or No answers, by its access key or Return on the default (or on No after Tab); Escape and
# the window manager's close request leave the question standing. Each row is a fresh run in a
# folder of its own where note 2 was edited; the row checks the program and every note file.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
source "$(dirname "$0")/window_manager.sh"
e2e_init "$@"
e2e_start_display
e2e_start_tray

# question  key(s)      what follows
#   exit:    Exit's "Do you want to save all open pinlets ?"
#   restore: the tray's "Do you want to restore the Pinlets window ? ..."
#   anyway:  "These Pinlets could not be saved ... Do you want to exit anyway ?"
# outcomes:
#   saved       the program ends; the edited note 2 is saved; the colour file is written
#   discarded   the program ends; note 2 keeps its old text; the colour file is written
#   restored    the control window is back; no file is touched
#   exit-asked  Exit asks its own question (answered No here: as discarded)
#   lost        the program ends with note 3 unsaved; note 2 saved; the colour file written
#   kept        the program runs on with note 3 on the screen; no colour file yet
#   ignored     the question is still there and nothing changed; Yes then answers it
rows=(
    "exit Escape ignored"
    "exit close ignored"
    "exit alt+y saved"
    "exit alt+n discarded"
    "exit Return saved"
    "exit Tab,Return discarded"
    "restore Escape ignored"
    "restore close ignored"
    "restore alt+y restored"
    "restore alt+n exit-asked"
    "restore Return restored"
    "restore Tab,Return exit-asked"
    "anyway Escape ignored"
    "anyway close ignored"
    "anyway alt+y lost"
    "anyway alt+n kept"
    "anyway Return lost"
    "anyway Tab,Return kept"
)

# What Yes leads to for each question, once an ignored key has been tried.
yes_outcome() {
    case $1 in exit) echo saved ;; restore) echo restored ;; anyway) echo lost ;; esac
}

box_title="Kestrow Software"

# Brings up QUESTION in the program started in $folder and prints the box's window id.
reach_question() {
    local icon
    case $1 in
        exit) click_button cmdExit ;;
        anyway)
            click_button cmdExit
            answer_box alt+y || return 1
            ;;
        restore)
            icon=$(e2e_wait_until 10 e2e_tray_icon_id) || return 1
            click_centre "$icon"
            e2e_wait_until 5 control_window_hidden || return 1
            sleep 0.6 # a separate click, not the second half of a double click
            click_centre "$icon"
            ;;
    esac
    e2e_wait_window "$box_title" 5
}

# Presses KEYS (comma-separated; "close" is the close request) on the box BOX.
press_on_box() {
    local box=$1 key
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    IFS=, read -r -a keys <<<"$2"
    for key in "${keys[@]}"; do
        if [[ "$key" == close ]]; then
            send_close_request "$box"
        else
            e2e_key "$key"
        fi
    done
}

# Checks what ROW shows after its keys: the program, the windows and each file.
check_outcome() {
    local row=$1 outcome=$2 box=$3 expected_files="Note2.TXT Note3.TXT "
    case $outcome in saved | discarded | lost | exit-asked) expected_files="Note12.TXT $expected_files" ;; esac
    case $outcome in
        saved | discarded | lost)
            check "$row: the program ends" e2e_wait_gone "$E2E_PID" 10
            check_file_bytes "$row: the colour file is written" "$folder/Note12.TXT" '\r\n'
            if [[ "$outcome" == discarded ]]; then
                check_file_bytes "$row: note 2 keeps its old text" "$folder/Note2.TXT" 'two\r\n'
            else
                check_file_bytes "$row: note 2 is saved" "$folder/Note2.TXT" 'two more\r\n'
            fi
            ;;
        restored)
            check "$row: the control window is back" e2e_wait_window "Pinlets 2.0" 5
            check "$row: the question is gone" window_gone "$box"
            check "$row: the program runs" kill -0 "$E2E_PID"
            check_eq "$row: the notes are still shown" "Pinlet Note 2 Pinlet Note 3" "$(shown_notes)"
            check_file_bytes "$row: note 2 is not saved" "$folder/Note2.TXT" 'two\r\n'
            check_missing "$row: no colour file" "$folder/Note12.TXT"
            ;;
        exit-asked)
            check "$row: the question is gone" e2e_wait_until 5 window_gone "$box"
            check "$row: Exit asks its own question, No answers it" answer_box alt+n
            check "$row: the program ends" e2e_wait_gone "$E2E_PID" 10
            check_file_bytes "$row: note 2 keeps its old text" "$folder/Note2.TXT" 'two\r\n'
            check_file_bytes "$row: the colour file is written" "$folder/Note12.TXT" '\r\n'
            ;;
        kept)
            check "$row: the question is gone" e2e_wait_until 5 window_gone "$box"
            check "$row: the program runs" kill -0 "$E2E_PID"
            check_eq "$row: the unsaved note 3 is still shown" "Pinlet Note 3" "$(shown_notes)"
            check_file_bytes "$row: note 2 is saved" "$folder/Note2.TXT" 'two more\r\n'
            check_missing "$row: no colour file" "$folder/Note12.TXT"
            ;;
    esac
    check_file_bytes "$row: Note3.TXT is as it was" "$folder/Note3.TXT" 'three\r\n'
    check_eq "$row: no other file appears" "$expected_files" "$(cd "$folder" && ls | LC_ALL=C sort | tr '\n' ' ')"
}

declare -A box_size=()
n=0
for row in "${rows[@]}"; do
    read -r question keys outcome <<<"$row"
    n=$((n + 1))
    folder=$E2E_TMP/row$n
    mkdir -p "$folder"
    printf 'two\r\n' >"$folder/Note2.TXT"
    printf 'three\r\n' >"$folder/Note3.TXT"
    # The "exit anyway" question needs a note that cannot be saved.
    [[ "$question" == anyway ]] && chmod 444 "$folder/Note3.TXT"
    e2e_start_program "$folder" >/dev/null
    click_into_note 2
    e2e_type " more"
    box=$(reach_question "$question") || box=""
    require "$row: the question is asked" test -n "$box"
    box_size[$question]=$(e2e_geometry "$box" | awk '{ print $3 "x" $4 }')
    press_on_box "$box" "$keys"
    if [[ "$outcome" == ignored ]]; then
        # Whatever those keys did has had time to show; the box must still be there, and its
        # Yes must still be what answers it.
        sleep 0.5
        check "$row: the question is still there" e2e_window_id "$box_title"
        check "$row: the program runs" kill -0 "$E2E_PID"
        if [[ "$question" == anyway ]]; then
            check_file_bytes "$row: note 2 was saved by Exit's Yes" "$folder/Note2.TXT" 'two more\r\n'
            check_eq "$row: note 3 is still shown" "Pinlet Note 3" "$(shown_notes)"
        else
            check_file_bytes "$row: note 2 is not saved yet" "$folder/Note2.TXT" 'two\r\n'
        fi
        check_missing "$row: no colour file yet" "$folder/Note12.TXT"
        press_on_box "$box" alt+y
        outcome=$(yes_outcome "$question")
        row="$row, then alt+y"
    fi
    check_outcome "$row" "$outcome" "$box"
    if kill -0 "$E2E_PID" 2>/dev/null; then
        kill -TERM "$E2E_PID"
        e2e_wait_gone "$E2E_PID" 10 || true
    fi
done

# How each question shows: the restore question on one line, as wide as it needs (more than
# the 500 pixels at which a message box would wrap it), as tall as Exit's one-line question;
# the "exit anyway" question on its own five lines, so taller.
read -r restore_w restore_h <<<"${box_size[restore]/x/ }"
read -r _ exit_h <<<"${box_size[exit]/x/ }"
read -r _ anyway_h <<<"${box_size[anyway]/x/ }"
check "the restore question's box is wider than 500 pixels (${restore_w})" test "$restore_w" -gt 500
check_eq "its text is one line: as tall as Exit's question" "$exit_h" "$restore_h"
check "the exit anyway question keeps its line breaks (${anyway_h} > ${exit_h} pixels)" test "$anyway_h" -gt $((exit_h + 30))
e2e_finish
