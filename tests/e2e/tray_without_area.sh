#!/usr/bin/env bash
# A desktop without a notification area: the program runs without an icon, and the control
# window stays on the screen, since nothing could bring it back once hidden.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
e2e_init "$@"
e2e_start_display

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
sleep 1

check "the program runs" _e2e_alive "$E2E_PID"
no_tray_icon() { ! e2e_tray_icon_id "$E2E_PID" >/dev/null 2>&1; }
check "no icon of the program is embedded anywhere" no_tray_icon
check_eq "the control window and the note are on the screen" $'Pinlet Note 2\nPinlets 2.0' "$(e2e_visible_titles)"

# A notification area that turns up later changes nothing: the control window stays.
e2e_start_tray
sleep 1
check_eq "the control window is still shown" $'Pinlet Note 2\nPinlets 2.0' "$(e2e_visible_titles)"
check "the program still runs" _e2e_alive "$E2E_PID"
e2e_finish
