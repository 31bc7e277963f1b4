#!/usr/bin/env bash
# Times the start-up of two or more builds of Pinlets against each other, taking turns run
# after run on one private display, with ten 4 KB notes to show: from exec to the map of the
# control window, as bench/run.sh measures it. For a change whose cost is a few milliseconds,
# which the spread between separate runs of bench/run.sh hides.
#
#   ./bench/startup_ab.sh [-n RUNS] [--ratio R] WAITMAP PINLETS [PINLETS...]
#
# WAITMAP is bench/pinlets-waitmap of a build made with -DPINLETS_BUILD_BENCH=ON; each PINLETS
# is a program to time. --ratio runs them all at that pixel ratio (QT_SCALE_FACTOR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != --on-virtual-display ]; then
  exec "$here/tests/support/with-xvfb.sh" --size 2560x2048 "$here/bench/startup_ab.sh" --on-virtual-display "$@"
fi
shift
runs=21
ratio=1
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --ratio) ratio=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: $0 [-n RUNS] [--ratio R] WAITMAP PINLETS [PINLETS...]" >&2; exit 2; }
waitmap=$(realpath -- "$1")
shift
programs=()
for program in "$@"; do programs+=("$(realpath -- "$program")"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-bench-ab.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/ten-notes"
chmod 700 "$work/runtime"
"$here/bench/make-ten-notes.sh" "$work/ten-notes"
clean_env=(env -i "PATH=/usr/bin:/bin" "DISPLAY=$DISPLAY" "HOME=$work/home" "LANG=C.UTF-8"
  "XDG_RUNTIME_DIR=$work/runtime" "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus"
  "CUPS_SERVER=$work/no-cups.sock" "QT_SCALE_FACTOR=$ratio")
start() {
  (cd "$work/ten-notes" && "${clean_env[@]}" "$waitmap" --settle 200 --log "$work/log" --title "Pinlets 2.0" -- "$1")
}

declare -A times
for program in "${programs[@]}"; do start "$program" > /dev/null; done
for _ in $(seq "$runs"); do
  for program in "${programs[@]}"; do
    result=$(start "$program") || { echo "$0: $program failed (log: $work/log)" >&2; exit 1; }
    times[$program]+="$(sed -E 's/map_us=([0-9]+).*/\1/' <<< "$result") "
  done
  printf '.'
done
echo
echo "Start-up with ten 4 KB notes at pixel ratio $ratio, $runs runs each, taking turns:"
for program in "${programs[@]}"; do
  tr ' ' '\n' <<< "${times[$program]}" | grep . | sort -n | awk -v name="$program" '{ v[NR] = $1 }
    END { printf "  median %6.1f ms  (quartiles %.1f-%.1f)  %s\n", v[int((NR + 1) / 2)] / 1000,
          v[int(NR / 4) + 1] / 1000, v[int(3 * NR / 4)] / 1000, name }'
done
