#!/usr/bin/env bash
# Times a second start in a notes folder where a copy already runs, from exec to the second
# start's exit, after it has handed over to the running copy. Prints the median and the
# slowest of RUNS tries (default 15).
#
#   ./bench/second_start.sh [-n RUNS] [PATH-OF-PINLETS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Everything below runs on a private display, started the way the tests start theirs.
if [ "${1:-}" != --on-virtual-display ]; then
    exec "$here/tests/support/with-xvfb.sh" "$here/bench/second_start.sh" --on-virtual-display "$@"
fi
shift
runs=15
if [ "${1:-}" = -n ]; then runs=$2; shift 2; fi
pinlets=$(realpath -- "${1:-$here/build/pinlets}")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-bench-second.XXXXXXXX")
first=""
cleanup() {
    if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; wait "$first" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

export HOME=$tmp
mkdir "$tmp/notes"
(cd "$tmp/notes" && exec "$pinlets") >/dev/null 2>&1 &
first=$!
until [ -n "$(xdotool search --onlyvisible --name '^Pinlets 2\.0$' 2>/dev/null)" ]; do sleep 0.05; done

now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
exits=()
for _ in $(seq "$runs"); do
    t0=$(now_us)
    (cd "$tmp/notes" && exec "$pinlets") >/dev/null 2>&1
    t1=$(now_us)
    exits+=($(( (t1 - t0) / 100 )))
done
report() {
    local name=$1; shift
    local median slowest
    median=$(printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    slowest=$(printf '%s\n' "$@" | sort -n | tail -n 1)
    printf '%s: median %s.%s ms, slowest %s.%s ms (%s runs)\n' "$name" \
        $((median / 10)) $((median % 10)) $((slowest / 10)) $((slowest % 10)) "$#"
}
# In tenths of a millisecond.
report "second start, exec to exit" "${exits[@]}"
