#!/usr/bin/env bash
# A logout that may still be cancelled: when the session manager asks for the user's data, the
# program saves every shown note and the colour code without a question and keeps running with
# every window as it was; a cancelled logout leaves it working, a checkpoint is the same, and
# only the session's end itself ends the program. The session manager is a scripted XSMP one
# (tests/support/sessionmanagerstub.cpp) that the program reaches through SESSION_MANAGER.
# Usage: logout_cancelled.sh PATH-OF-PINLETS PATH-OF-SESSIONMANAGERSTUB
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$1"
stub=$(realpath -- "${2:?usage: $0 PINLETS SESSIONMANAGERSTUB}")
e2e_start_display
e2e_start_tray

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
printf 'e\r\n' >"$notes/Note12.TXT"

# The session manager takes its orders through a pipe and reports each event on a line.
orders=$E2E_TMP/session-orders
mkfifo "$orders"
e2e_spawn bash -c 'exec "$0" "$1" <"$2"' "$stub" "$E2E_TMP/session-address" "$orders"
events=$E2E_TMP/spawn-$E2E_SPAWN_COUNT.log
exec 7>"$orders"
require "the session manager listens" e2e_wait_until 10 test -s "$E2E_TMP/session-address"
SESSION_MANAGER=$(cat "$E2E_TMP/session-address")
export SESSION_MANAGER

# How many times EVENT has been reported so far.
event_count() { grep -cx -- "$1" "$events" || true; }
# Sends ORDER and waits until EVENT has been reported once more than before.
order_and_wait() {
    local order=$1 event=$2 before
    before=$(event_count "$event")
    printf '%s\n' "$order" >&7
    e2e_wait_until 10 bash -c "[ \$(grep -cx -- '$event' '$events') -gt $before ]"
}
no_question() { [[ -z "$(e2e_visible_titles all | grep -x 'Kestrow Software' || true)" ]]; }

e2e_start_program "$notes" >/dev/null
require "the program registers with the session manager" e2e_wait_until 10 grep -qx registered "$events"
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
click_into_note 1
e2e_type "typed before the logout"
click_into_note 2
e2e_type " edited"
click_button cmdColor
click_colour_option 1
click_colour_ok

# The logout's request for data: everything shown is saved, nothing is asked, nothing closes.
check "the program answers the logout's request" order_and_wait logout "save-done 1"
check_file_bytes "the new note is saved" "$notes/Note1.TXT" 'typed before the logout\r\n'
check_file_bytes "the edited note is saved" "$notes/Note2.TXT" 'two edited\r\n'
check_file_bytes "the colour code in force is saved" "$notes/Note12.TXT" 'b\r\n'
check "no question is asked" no_question
check_eq "the program did not ask the session manager for a dialog" 0 "$(event_count interact-request)"
check "the program is still running" _e2e_alive "$E2E_PID"
check_eq "its notes are still shown" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check "its control window is still shown" e2e_window_id "Pinlets 2.0"

# The user cancels the logout: the program goes on as before.
printf 'cancel\n' >&7
check "the cancelled logout leaves the program running" bash -c "sleep 1; kill -0 $E2E_PID"
click_into_note 1
e2e_type " and after"

# A checkpoint, with no logout, saves the same way.
check "the program answers a checkpoint" order_and_wait checkpoint "save-done 1"
printf 'complete\n' >&7
check_file_bytes "the checkpoint saved what was typed after the cancel" "$notes/Note1.TXT" \
    'typed before the logout and after\r\n'
check "the program is still running after the checkpoint" _e2e_alive "$E2E_PID"
check "still no question" no_question

# The logout that goes through: the data request, then the session's end ends the program.
click_into_note 2
e2e_type " twice"
check "the program answers the second logout's request" order_and_wait logout "save-done 1"
printf 'die\n' >&7
status=0
e2e_wait_gone "$E2E_PID" 10 || status=$?
check_eq "the session's end ends the program with status 0" 0 "$status"
check "no question was asked at the end" no_question
check_file_bytes "the last edit is saved" "$notes/Note2.TXT" 'two edited twice\r\n'
check_file_bytes "note 1 keeps its text" "$notes/Note1.TXT" 'typed before the logout and after\r\n'
check_file_bytes "the colour code stays" "$notes/Note12.TXT" 'b\r\n'
check_missing "the program gave the folder back" "$notes/.pinlets/instance.lock"
e2e_finish
