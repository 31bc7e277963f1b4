#!/usr/bin/env bash
# No to the tray icon's restore question ends the program through Exit: Exit asks its own
# question about saving the open notes, and whichever the answer, the colour file is written
# and the program ends. Run twice: No then No (nothing saved), and No then Yes (the edited
# note saved).
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display
e2e_start_tray

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"


# Hides the control window with a click on the icon, clicks again and answers the restore
# question with No; then waits for Exit's question and answers it with ANSWER (alt+y/alt+n).
end_through_the_icon() {
    local answer=$1 icon restore exit_box
    icon=$(e2e_wait_until 10 e2e_tray_icon_id) || icon=""
    require "the icon is in the tray" test -n "$icon"
    click_centre "$icon"
    check "a click hides the control window" e2e_wait_until 5 control_window_hidden
    # A separate click, not the second half of a double click.
    sleep 0.6
    click_centre "$icon"
    restore=$(e2e_wait_window "Kestrow Software" 5) || restore=""
    require "the next click asks the restore question" test -n "$restore"
    e2e_key alt+n
    check "No closes the restore question" e2e_wait_until 5 window_gone "$restore"
    exit_box=$(e2e_wait_until 5 e2e_window_id "Kestrow Software") || exit_box=""
    check "Exit asks its own question about saving the notes" test -n "$exit_box"
    [[ -z "$exit_box" ]] || e2e_key "$answer"
    check "the program ends" e2e_wait_gone "$E2E_PID" 10
    check_eq "no window of the program is left" "" "$(e2e_visible_titles all | grep -v '^panel$' || true)"
}

# No, then No: nothing is saved, the colour file is written.
e2e_start_program "$notes" >/dev/null
end_through_the_icon alt+n
check_file_bytes "Note2.TXT keeps its note" "$notes/Note2.TXT" 'two\r\n'
check_file_bytes "Exit writes the colour file" "$notes/Note12.TXT" '\r\n'

# No, then Yes: the note typed into is saved.
rm -f -- "$notes/Note12.TXT"
e2e_start_program "$notes" >/dev/null
note=$(e2e_window_id "Pinlet Note 2") || note=""
require "note 2 is on the screen again" test -n "$note"
e2e_click_window "$note" 150 60
e2e_key ctrl+End
e2e_type " more"
sleep 0.3
end_through_the_icon alt+y
check_file_bytes "Yes to Exit's question saves the edited note" "$notes/Note2.TXT" 'two more\r\n'
check_file_bytes "and writes the colour file" "$notes/Note12.TXT" '\r\n'
e2e_finish
