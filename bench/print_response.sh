#!/usr/bin/env bash
# How long Print holds up the windows: the time from a click on Print, followed at once by a
# click on New Pinlet, until note 1 is on the screen, against the same two clicks with the
# first one on the bare pad of the control window. Measured with a
# print service that accepts and never answers, with none at all, and with a working cupsd and
# PDF printer. Each figure is the median of RUNS (default 7), in milliseconds.
#
#   ./bench/print_response.sh [-n RUNS] [PATH-OF-PINLETS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=7
if [[ "${1:-}" == -n ]]; then runs=$2; shift 2; fi
program=${1:-$here/build/pinlets}
source "$here/tests/e2e/harness.sh"
source "$here/tests/e2e/pinlets_ui.sh"
e2e_init "$program"
e2e_start_display 1280x1024
notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'a note to print\r\n' >"$notes/Note3.TXT"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One start of the program; adds the milliseconds from the first click to note 1's map to
# $E2E_TMP/times. The harness starts programs only from the script's own shell, not a pipe.
one_run() {
    local with_print=$1 t0 t1
    e2e_start_program "$notes" >/dev/null
    t0=$(_e2e_now_us)
    if ((with_print)); then click_button cmdPrint; else focus_main; fi
    click_button cmdNew
    e2e_wait_window "Pinlet Note 1" 300 >/dev/null
    t1=$(_e2e_now_us)
    kill -TERM "$E2E_PID"
    e2e_wait_gone "$E2E_PID" 10 || true
    rm -f "$notes/Note1.TXT"
    echo $(((t1 - t0) / 1000)) >>"$E2E_TMP/times"
}

measure() {
    local label=$1 with_print=$2 i
    : >"$E2E_TMP/times"
    for ((i = 0; i < runs; i++)); do one_run "$with_print"; done
    printf '%-44s %6s ms\n' "$label" "$(median <"$E2E_TMP/times")"
    check_eq "$label: every run timed" "$runs" "$(wc -l <"$E2E_TMP/times")"
}

measure "Pad then New (no Print)" 0
measure "Print then New, no print service" 1
e2e_spawn python3 "$here/tests/e2e/hung_print_service.py" "$CUPS_SERVER" "$E2E_TMP/hung.log"
hung=$E2E_LAST_PID
e2e_wait_until 10 test -S "$CUPS_SERVER" >/dev/null
measure "Print then New, print service that hangs" 1
kill "$hung"
e2e_wait_gone "$hung" 5 || true
rm -f "$CUPS_SERVER"
e2e_start_cups
measure "Print then New, cupsd with a PDF printer" 1
e2e_finish
