#!/usr/bin/env bash
# Print while the print service accepts the connection and never answers: the notes, New and
# typing go on at once, a second Print waits its turn without holding anything up, and both a
# signal to stop and Exit still save and end the program.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'note three\r\n' >"$notes/Note3.TXT"
printf 'b\r\n' >"$notes/Note12.TXT"

# CUPS_SERVER (set by the harness) names this socket.
e2e_spawn python3 "$(dirname "$0")/hung_print_service.py" "$CUPS_SERVER" "$E2E_TMP/print-service.log"
e2e_wait_until 10 test -S "$CUPS_SERVER" >/dev/null
connections() { if [[ -f $E2E_TMP/print-service.log ]]; then wc -l <"$E2E_TMP/print-service.log"; else echo 0; fi; }
more_connections_than() { (($(connections) > $1)); }
no_print_layout() { ! e2e_visible_titles | grep -qx "Open Pinlets"; }

e2e_start_program "$notes" >/dev/null
click_button cmdPrint
require "Print reaches the print service, which keeps it waiting" \
    e2e_wait_until 10 more_connections_than 0
check "the print layout never shows" no_print_layout

# New opens its note at once, not after the print service has timed out.
click_button cmdNew
check "New opens note 1 at once while Print hangs" e2e_wait_window "Pinlet Note 1" 3
check_eq "Print says nothing" "" "$(e2e_visible_titles | grep -x 'Kestrow Software' || true)"
e2e_type "typed while printing"
# A second Print is queued behind the first one; the windows stay usable.
click_button cmdPrint
click_into_note 1
e2e_type " and more"
click_into_note 3
e2e_type " changed"
kill -TERM "$E2E_PID"
# The program's own exit status: 0, with the print thread still waiting inside the print system.
check "SIGTERM ends the program at once and cleanly while Print hangs" e2e_wait_gone "$E2E_PID" 10
check_file_bytes "SIGTERM saved the note typed during Print" "$notes/Note1.TXT" 'typed while printing and more\r\n'
check_file_bytes "SIGTERM saved the changed note" "$notes/Note3.TXT" 'note three changed\r\n'
check_file_bytes "SIGTERM kept the colour code" "$notes/Note12.TXT" 'b\r\n'

# A Print still waiting at Exit does not hold up the exit.
e2e_start_program "$notes" >/dev/null
before=$(connections)
click_button cmdPrint
require "the second run's Print is waiting on the print service" \
    e2e_wait_until 10 more_connections_than "$before"
click_into_note 3
e2e_type " again"
check "Exit, answered Yes, ends the program while Print hangs" exit_with alt+y
check_file_bytes "Exit saved the note" "$notes/Note3.TXT" 'note three changed again\r\n'
check_file_bytes "Exit wrote the colour code" "$notes/Note12.TXT" 'b\r\n'
e2e_finish
