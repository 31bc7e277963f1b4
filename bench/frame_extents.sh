#!/usr/bin/env bash
# How long the start waits for the window manager to tell the control window's frame, with no
# window manager, under openbox and under xfwm4, each on a private display. Prints one line a
# case: the median and the slowest wait of RUNS tries (default 25), and the frame (left, top,
# right, bottom) that came back.
#
#   ./bench/frame_extents.sh [-n RUNS] [PATH-OF-pinlets-frameextents-bench]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=25
if [ "${1:-}" = -n ]; then runs=$2; shift 2; fi
bench=$(realpath -- "${1:-$here/build-bench/bench/pinlets-frameextents-bench}")
[ -x "$bench" ] || { echo "$0: $bench is missing (build with -DPINLETS_BUILD_BENCH=ON)" >&2; exit 2; }
for wm in none openbox xfwm4; do
    option=()
    [ "$wm" = none ] || option=(--wm "$wm")
    printf '%-8s %s\n' "$wm" "$("$here/tests/support/with-xvfb.sh" "${option[@]}" "$bench" "$runs" 2>/dev/null)"
done
