#!/usr/bin/env bash
# Runs the second-start benchmark once through with a few runs: it starts the program on the
# private display it asks tests/support/with-xvfb.sh for, waits for the control window, and
# starts the program again and again in the same folder. Only that it runs through and reports
# is checked here; its figures are for bench/, not for a test to judge.
# Usage: bench_scripts.sh SOURCE-DIR PATH-OF-PINLETS
set -euo pipefail
src=$1
pinlets=$2
out=$(env -u DISPLAY timeout 120 "$src/bench/second_start.sh" -n 3 "$pinlets")
echo "$out"
grep -Eqx 'second start, exec to exit: median [0-9]+\.[0-9] ms, slowest [0-9]+\.[0-9] ms \(3 runs\)' <<< "$out" ||
    { echo "FAIL: no report of three runs" >&2; exit 1; }
echo "PASS: second start benchmark"
