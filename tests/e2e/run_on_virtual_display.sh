#!/usr/bin/env bash
# A start without any display, as scripts/run.sh makes it: the program comes up on a private
# virtual display, the screenshot it takes shows the control window and lies outside the notes
# folder, a note typed into is saved when the user presses Ctrl-C, the notes folder holds only
# note files, and the display goes away with the program, not before.
# Usage: run_on_virtual_display.sh SOURCE-DIR PATH-OF-PINLETS
set -euo pipefail
src=$1
pinlets=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-run.XXXXXXXX")
notes=$tmp/notes
log=$tmp/run.log
runner=""
cleanup() {
    if [ -n "$runner" ]; then kill -TERM -- "-$runner" 2>/dev/null || true; wait "$runner" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$notes"
printf 'milk\r\n' > "$notes/Note1.TXT"
# The program's recovery records go to a state folder of the run's own, never the user's.
export XDG_STATE_HOME=$tmp/state
machine=$(head -n 1 /etc/machine-id 2>/dev/null || head -n 1 /var/lib/dbus/machine-id 2>/dev/null || true)
[ -n "$machine" ] || machine=host-$(hostname)
record=$XDG_STATE_HOME/pinlets/$machine/$(stat -c '%d-%i' "$notes")/Note1.rec

# What the run writes is newer than this, so a screenshot left by an earlier run does not count.
touch "$tmp/started"
# A session of its own, so that Ctrl-C can be sent to the whole of it, as a terminal sends it.
env -u DISPLAY -u WAYLAND_DISPLAY setsid "$src/tests/support/with-xvfb.sh" \
    "$src/scripts/run.sh" --on-virtual-display "$notes" "$pinlets" > "$log" 2>&1 &
runner=$!
for _ in $(seq 300); do
    grep -q 'press Ctrl-C' "$log" && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
grep -q 'press Ctrl-C' "$log" || { cat "$log" >&2; echo "FAIL: the program did not come up" >&2; exit 1; }
display=$(sed -n 's/^The virtual display is \(:[0-9][0-9]*\)\.$/\1/p' "$log")
program=$(sed -n 's/.*(process \([0-9][0-9]*\)).*/\1/p' "$log")
[ -n "$display" ] && [ -n "$program" ] || { cat "$log" >&2; echo "FAIL: no display or process named" >&2; exit 1; }
export DISPLAY=$display

# The screenshot: where the run says it is, outside the notes folder; the root stays black; the
# control window, centred, and the shown note are pale yellow, (255, 255, 192).
shot=$(sed -n 's/^Screenshot of the virtual display: //p' "$log")
[ -n "$shot" ] || { cat "$log" >&2; echo "FAIL: the run names no screenshot" >&2; exit 1; }
[ "$shot" -nt "$tmp/started" ] || { cat "$log" >&2; echo "FAIL: no screenshot made at $shot" >&2; exit 1; }
case "$(realpath "$shot")/" in
    "$(realpath "$notes")"/*) fail "the screenshot $shot is in the notes folder" ;;
esac
corner=$(convert "$shot" -crop 1x1+0+0 +repage -depth 8 rgb:- | od -An -tu1 -v | xargs)
[ "$corner" = "0 0 0" ] || fail "the screenshot's corner is '$corner', not black"
yellow=$(convert "$shot" -depth 8 -format %c histogram:info:- | sed -n 's/^ *\([0-9]*\): (255,255,192).*/\1/p')
[ "${yellow:-0}" -gt 20000 ] || fail "the screenshot has ${yellow:-0} pale yellow pixels, not a control window"

# Type into note 1 as a person would: click into its text, go to the end, type.
note=$(xdotool search --onlyvisible --name '^Pinlet Note 1$' | head -n 1)
[ -n "$note" ] || fail "note 1 is not shown"
if [ -n "$note" ]; then
    read -r x y < <(xwininfo -id "$note" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
    timeout 5 xdotool mousemove --sync $((x + 150)) $((y + 100))
    xdotool click 1
    xdotool key --delay 50 ctrl+End
    xdotool type --delay 20 ' tea'
    # The note file is written only at the end, but the typing reaches the note's recovery
    # record within a second: once the record holds it, every key has been handled.
    for _ in $(seq 100); do
        grep -q 'milk tea' "$record" 2>/dev/null && break
        sleep 0.1
    done
    grep -q 'milk tea' "$record" 2>/dev/null || fail "the typing never reached note 1"
fi

# A terminal's Ctrl-C goes to every process of its session; the server must not be among them,
# or it could die before the program has closed down on it.
server=$(pgrep -P "$runner" -x Xvfb || true)
if [ -z "$server" ]; then
    fail "no Xvfb started by the run"
elif [ "$(ps -o sid= -p "$server" | xargs)" = "$runner" ]; then
    fail "the Xvfb would take the Ctrl-C meant for the program"
fi

kill -INT -- "-$runner"
# The program ends on the signal itself or on the script's TERM, whichever comes first, so the
# run's status says nothing; what is left behind does.
wait "$runner" || true
runner=""
if kill -0 "$program" 2>/dev/null; then fail "the program $program still runs"; fi
# The server itself, not its socket: another run may take the same display number at once.
if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then fail "the display $display (Xvfb $server) is still there"; fi
if grep -q 'X11 connection broke' "$log"; then fail "the display went away before the program ended"; fi
grep -q 'milk tea' "$notes/Note1.TXT" || fail "note 1 holds '$(cat "$notes/Note1.TXT")', not the typed ' tea'"
# Nothing but note files and the colour file is left in the notes folder, hidden names included.
others=$(ls -A "$notes" | grep -Evx 'Note([1-9]|10|12)\.TXT' || true)
[ -z "$others" ] || fail "the notes folder holds more than note files: $(echo $others)"

[ "$failures" -eq 0 ] || { cat "$log" >&2; exit 1; }
echo "PASS: run on a virtual display"
