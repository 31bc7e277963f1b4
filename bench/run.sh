#!/usr/bin/env bash
# Measures Pinlets against a bare Qt Widgets window (the floor) and xpad (the peer, when it is
# installed), side by side on a private Xvfb display, then times the note operations inside
# the process, and says which budget each figure meets.
#
#   ./bench/run.sh [-n RUNS] [--settle MS] [--cycles N] [--build DIR]
#
# Each start-up figure is the median of RUNS starts (default 9), the cases taking turns so a
# slow moment of the machine hits them all alike. Start-up is the time from exec to the map of
# the window that matters: the control window "Pinlets 2.0", the floor's window, and xpad's
# first window; with no notes, ten 4 KB notes and ten 1 MB notes, and the ten-window
# reference with the same ten texts. Memory is VmRSS and VmHWM (the peak) after a settle
# (default 500 ms). A long session is CYCLES rounds of Save All and Restore of ten notes
# (default 1000), with the resident memory before and after. Every figure ends up beside its
# yardstick in the list of budgets at the end, each marked PASS or MISS (INFO where there is
# no budget, SKIP where the build has no such benchmark).
#
# Every program runs in the same bare environment: a HOME of its own, a D-Bus address and a
# CUPS socket that lead nowhere, and no tray host on the display, so that no run finds a
# session bus, a printer or a notification area that another would not.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# The measuring half runs again on a private display, started the way the tests start theirs.
on_display=""
if [ "${1:-}" = --on-virtual-display ]; then on_display=1; shift; fi
args=("$@")
runs=9
settle=500
cycles=1000
build=$here/build-bench
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --cycles) cycles=$2; shift 2 ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: $0 [-n RUNS] [--settle MS] [--cycles N] [--build DIR]" >&2; exit 2 ;;
  esac
done

for tool in Xvfb cmake; do
  command -v "$tool" > /dev/null || { echo "$0: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

[ -n "$on_display" ] || exec "$here/tests/support/with-xvfb.sh" "$here/bench/run.sh" --on-virtual-display "${args[@]}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DPINLETS_BUILD_BENCH=ON > /dev/null
fi
targets=(pinlets pinlets-bench pinlets-codec-bench pinlets-bare pinlets-bare-notes pinlets-waitmap
  pinlets-keystroke-bench pinlets-memory-bench pinlets-longline-bench)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" > /dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-bench.XXXXXX")
xpad_primer=""
cleanup() {
  [ -n "$xpad_primer" ] && kill "$xpad_primer" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

display=$DISPLAY

mkdir -p "$work/home" "$work/runtime" "$work/no-notes" "$work/ten-notes" "$work/ten-big-notes"
chmod 700 "$work/runtime"
clean_env=(env -i "PATH=/usr/bin:/bin" "DISPLAY=$display" "HOME=$work/home" "LANG=C.UTF-8"
  "XDG_RUNTIME_DIR=$work/runtime" "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus"
  "CUPS_SERVER=$work/no-cups.sock")

big_bytes=$((1024 * 1024))
"$here/bench/make-ten-notes.sh" "$work/ten-notes"
"$here/bench/make-ten-notes.sh" "$work/ten-big-notes" "$big_bytes"

cases=(bare bare-ten pinlets-empty pinlets-ten bare-ten-big pinlets-ten-big)
declare -A label=([bare]="bare Qt window (floor)" [bare-ten]="bare + ten 4 KB windows (ref)"
  [pinlets-empty]="Pinlets, no notes" [pinlets-ten]="Pinlets, ten 4 KB notes"
  [bare-ten-big]="bare + ten 1 MB windows (ref)" [pinlets-ten-big]="Pinlets, ten 1 MB notes")

# xpad gets a HOME of its own per case. It shows a help window on its very first start, so
# each HOME has had that start already; the ten pads are made by xpad itself from the same
# ten files Pinlets reads, and "xpad -q" saves them.
xpad_home_ready() {
  local home=$1
  shift
  mkdir -p "$home"
  local env_xpad=("${clean_env[@]}" "HOME=$home")
  "${env_xpad[@]}" xpad -N > /dev/null 2>&1 &
  xpad_primer=$!
  for _ in $(seq 100); do
    [ -S "$home/.config/xpad/server" ] && break
    sleep 0.05
  done
  sleep 0.5
  for file in "$@"; do "${env_xpad[@]}" xpad -f "$file" > /dev/null 2>&1; done
  "${env_xpad[@]}" xpad -q > /dev/null 2>&1 || true
  for _ in $(seq 100); do
    kill -0 "$xpad_primer" 2> /dev/null || break
    sleep 0.05
  done
  kill "$xpad_primer" 2> /dev/null || true
  wait "$xpad_primer" 2> /dev/null || true
  xpad_primer=""
}
if command -v xpad > /dev/null; then
  xpad_home_ready "$work/xpad-empty"
  xpad_home_ready "$work/xpad-ten" "$work"/ten-notes/Note{1,2,3,4,5,6,7,8,9,10}.TXT
  cases+=(xpad-empty)
  label[xpad-empty]="xpad, new pad (peer)"
  pads=$(find "$work/xpad-ten/.config/xpad" -name 'content-*' | wc -l)
  if [ "$pads" -eq 10 ]; then
    cases+=(xpad-ten)
    label[xpad-ten]="xpad, ten 4 KB pads (peer)"
  else
    echo "xpad kept $pads pads instead of ten: its ten-note case is left out."
  fi
else
  echo "xpad is not installed: the peer is left out."
fi

waitmap=$build/bench/pinlets-waitmap
run_case() {
  local watch=("$waitmap" --settle "$settle" --log "$work/$1.log")
  case $1 in
    bare) (cd "$work" && "${clean_env[@]}" "${watch[@]}" --title "Bare window" -- "$build/bench/pinlets-bare") ;;
    bare-ten) (cd "$work/ten-notes" && "${clean_env[@]}" "${watch[@]}" --title "Bare window" -- "$build/bench/pinlets-bare-notes") ;;
    pinlets-empty) (cd "$work/no-notes" && "${clean_env[@]}" "${watch[@]}" --title "Pinlets 2.0" -- "$build/pinlets") ;;
    pinlets-ten) (cd "$work/ten-notes" && "${clean_env[@]}" "${watch[@]}" --title "Pinlets 2.0" -- "$build/pinlets") ;;
    bare-ten-big) (cd "$work/ten-big-notes" && "${clean_env[@]}" "${watch[@]}" --title "Bare window" -- "$build/bench/pinlets-bare-notes") ;;
    pinlets-ten-big) (cd "$work/ten-big-notes" && "${clean_env[@]}" "${watch[@]}" --title "Pinlets 2.0" -- "$build/pinlets") ;;
    # xpad's first window is a pad, with no title to match; any top-level window counts.
    xpad-empty) "${clean_env[@]}" "HOME=$work/xpad-empty" "${watch[@]}" -- xpad --new ;;
    xpad-ten) "${clean_env[@]}" "HOME=$work/xpad-ten" "${watch[@]}" -- xpad ;;
  esac
}

echo "Start-up on the private display $display (no window manager, no tray host; D-Bus and CUPS"
echo "pointed at sockets that do not exist), median of $runs runs each, one unmeasured start first"
declare -A times rss hwm
for name in "${cases[@]}"; do run_case "$name" > /dev/null; done
for run in $(seq "$runs"); do
  for name in "${cases[@]}"; do
    result=$(run_case "$name") || { echo "$0: ${label[$name]} failed (log: $work/$name.log)" >&2; exit 1; }
    read -r map_us rss_kb hwm_kb <<< "$(sed -E 's/map_us=([0-9]+) rss_kb=([0-9]+) hwm_kb=([0-9]+)/\1 \2 \3/' <<< "$result")"
    times[$name]+="$map_us "
    rss[$name]+="$rss_kb "
    hwm[$name]+="$hwm_kb "
  done
  printf '.'
done
echo

median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
declare -A med_ms med_rss med_hwm
for name in "${cases[@]}"; do
  med_ms[$name]=$(awk -v us="$(median "${times[$name]}")" 'BEGIN { printf "%.1f", us / 1000 }')
  med_rss[$name]=$(awk -v kb="$(median "${rss[$name]}")" 'BEGIN { printf "%.1f", kb / 1024 }')
  med_hwm[$name]=$(awk -v kb="$(median "${hwm[$name]}")" 'BEGIN { printf "%.1f", kb / 1024 }')
done

# The spread of the start-up times shows how far one run of this table can be trusted.
spread() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%.0f-%.0f", v[1] / 1000, v[NR] / 1000 }'; }
printf '\n%-30s %9s %9s %7s %9s %7s %9s %7s\n' "" "map ms" "(range)" "x floor" "RSS MB" "x floor" "peak MB" "x floor"
for name in "${cases[@]}"; do
  printf '%-30s %9s %9s %7s %9s %7s %9s %7s\n' "${label[$name]}" \
    "${med_ms[$name]}" "$(spread "${times[$name]}")" "$(ratio "${med_ms[$name]}" "${med_ms[bare]}")" \
    "${med_rss[$name]}" "$(ratio "${med_rss[$name]}" "${med_rss[bare]}")" \
    "${med_hwm[$name]}" "$(ratio "${med_hwm[$name]}" "${med_hwm[bare]}")"
done

# Each benchmark program prints its table and then one line "result NAME=VALUE ...": the
# table is shown, the figures are kept for the budgets, read back by figure BENCH NAME.
declare -A results
show() { # show BENCH OUTPUT
  grep -v '^result ' <<< "$2"
  results[$1]=" $(grep '^result ' <<< "$2")"
}
figure() { sed -E "s/.* $2=(-?[0-9.]+).*/\1/" <<< "${results[$1]}"; }
# A benchmark program run on the private display; the run stops if it fails.
display_bench() { # display_bench BENCH PROGRAM [ARGUMENTS...]
  local name=$1 output
  shift
  output=$("${clean_env[@]}" QT_QPA_PLATFORM=xcb "$@")
  show "$name" "$output"
}
# A QtTest benchmark, the median of RUNS calls of each function, with its CSV made into a
# table by an awk script; its own log is kept for when something fails.
qtest_bench() { # qtest_bench NAME PROGRAM AWK-SCRIPT [AWK-ARGUMENTS...]
  local name=$1 program=$2 script=$3
  shift 3
  (cd "$build" && "${clean_env[@]}" QT_QPA_PLATFORM=offscreen "$program" -median "$runs" \
    -o "$work/$name.csv,csv" -o "$work/$name.txt,txt") ||
    { cat "$work/$name.txt" >&2; echo "$0: the $name timings failed" >&2; exit 1; }
  local table
  table=$(awk -F, "$@" -f "$script" "$work/$name.csv")
  show "$name" "$table"
}

echo
# The in-process timings write real files: they run in the build folder, on the disk the
# notes would live on, not in a memory file system.
qtest_bench notebench "$build/bench/pinlets-bench" "$here/bench/notebench-table.awk" -v runs="$runs" -v dir="$build"

echo
# Keystroke to paint on the private display, with the recovery records written as the user
# types and without them; the records go to the build folder's disk, as the notes would.
display_bench keys "$build/bench/pinlets-keystroke-bench" --dir "$build"

echo
# A long session on the private display: the notes come and go, shown and painted each time.
display_bench memory "$build/bench/pinlets-memory-bench" --cycles "$cycles" --dir "$build"

echo
# A note file's way from bytes to text, beside Qt's own conversions of the same bytes.
qtest_bench codecbench "$build/bench/pinlets-codec-bench" "$here/bench/codecbench-table.awk"

echo
# One long line typed into, then the menu and a save, on the private display.
display_bench long "$build/bench/pinlets-longline-bench" --dir "$build"

verdict() { # verdict DESCRIPTION CONDITION-AS-AWK-EXPRESSION
  if awk "BEGIN { exit !($2) }"; then echo "PASS  $1"; else echo "MISS  $1"; fi
}
echo
echo "Budgets (each figure beside its yardstick):"
floor_ms=${med_ms[bare]}
floor_hwm=${med_hwm[bare]}
verdict "start-up, no notes: ${med_ms[pinlets-empty]} ms <= 1.10 x the bare window ${floor_ms} ms ($(ratio "${med_ms[pinlets-empty]}" "$floor_ms"))" \
  "${med_ms[pinlets-empty]} <= 1.10 * $floor_ms"
verdict "start-up, ten 4 KB notes: ${med_ms[pinlets-ten]} ms <= 1.05 x the ten-window reference ${med_ms[bare-ten]} ms ($(ratio "${med_ms[pinlets-ten]}" "${med_ms[bare-ten]}"))" \
  "${med_ms[pinlets-ten]} <= 1.05 * ${med_ms[bare-ten]}"
verdict "start-up, ten 1 MB notes: ${med_ms[pinlets-ten-big]} ms <= 0.5 x the reference with the same texts ${med_ms[bare-ten-big]} ms ($(ratio "${med_ms[pinlets-ten-big]}" "${med_ms[bare-ten-big]}"))" \
  "${med_ms[pinlets-ten-big]} <= 0.5 * ${med_ms[bare-ten-big]}"
for name in pinlets-empty pinlets-ten; do
  peer=${name/pinlets/xpad}
  if [ -n "${med_ms[$peer]:-}" ]; then
    verdict "${label[$name]}: start-up ahead of ${label[$peer]} (${med_ms[$name]} < ${med_ms[$peer]} ms)" \
      "${med_ms[$name]} < ${med_ms[$peer]}"
  else
    echo "SKIP  ${label[$name]}: start-up ahead of xpad (xpad is not installed)"
  fi
  verdict "${label[$name]}: peak memory ${med_hwm[$name]} MB <= 1.3 x floor ($(ratio "${med_hwm[$name]}" "$floor_hwm"))" \
    "${med_hwm[$name]} <= 1.3 * $floor_hwm"
done
# The text counted once is the ten files' bytes; three times that above the bare window is
# room for the bytes, the text and the text area's own copy.
text_mb=$(awk -v b="$big_bytes" 'BEGIN { printf "%.1f", 10 * b / 1048576 }')
verdict "resident memory, ten 1 MB notes: ${med_rss[pinlets-ten-big]} MB <= the bare window ${med_rss[bare]} MB + 3 x ${text_mb} MB of text ($(awk -v a="${med_rss[pinlets-ten-big]}" -v b="${med_rss[bare]}" -v t="$text_mb" 'BEGIN { printf "%+.1f MB, %.2f x the text", a - b, (a - b) / t }'))" \
  "${med_rss[pinlets-ten-big]} <= ${med_rss[bare]} + 3 * $text_mb"
verdict "Restore of ten 1 MB notes (+events): $(figure notebench restore1m_ms) ms <= 150 ms" "$(figure notebench restore1m_ms) <= 150"
verdict "Restore, theme and Save All for ten 64 KB notes: $(figure notebench total64_ms) ms < 50 ms" "$(figure notebench total64_ms) < 50"
# A small note in the same window is the yardstick of each long-line figure.
for step in key menu save; do
  verdict "one long line: the $step waits $(figure long ${step}_ms) ms <= 50 ms (a small note: $(figure long small_${step}_ms) ms)" \
    "$(figure long ${step}_ms) <= 50"
done
verdict "one long line: the first key after the note comes up, which brings in the rest of its text, waits $(figure long first_key_ms) ms <= 50 ms" \
  "$(figure long first_key_ms) <= 50"
echo "INFO  one long line: the menu, opened when idle, $(figure long idle_menu_ms) ms"
echo "INFO  one long line: Save All after a key, until the note's file is written and its window closed, $(figure long saved_ms) ms (the windows answer meanwhile)"
verdict "keystroke to paint with recording: p99 $(figure keys key_p99_on_ms) ms < 16.7 ms (one frame; without: $(figure keys key_p99_off_ms) ms)" \
  "$(figure keys key_p99_on_ms) < 16.7"
verdict "$(figure memory cycles) rounds of Save All + Restore: resident memory $(figure memory rss_start_kb) KB before, $(figure memory rss_end_kb) KB after, within 2 MB of the start ($(figure memory growth_kb) KB)" \
  "$(figure memory growth_kb) <= 2048"
# Noise on the small sizes can push k a little above 1; a cost that grows with the square of
# the size shows as k near 2.
verdict "growth with note size no worse than linear: worst k = $(figure notebench worst_growth_k) <= 1.2" \
  "$(figure notebench worst_growth_k) <= 1.2"
echo "INFO  decoding 1 MB of Windows-1252 prose: $(figure codecbench decode_prose_ms) ms, against $(figure codecbench latin1_prose_ms) ms for Qt's Latin-1 conversion ($(ratio "$(figure codecbench decode_prose_ms)" "$(figure codecbench latin1_prose_ms)") of it)"
echo "INFO  decoding 1 MB of UTF-8 behind the mark: $(figure codecbench decode_utf8_ms) ms, against $(figure codecbench utf8_utf8_ms) ms for Qt's UTF-8 conversion ($(ratio "$(figure codecbench decode_utf8_ms)" "$(figure codecbench utf8_utf8_ms)") of it)"
