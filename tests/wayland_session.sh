#!/usr/bin/env bash
# In a Wayland session that also offers an X server, the program comes up on the X server,
# where its windows stand at their places. A headless Wayland compositor (weston) answers on
# WAYLAND_DISPLAY beside a private X display, XDG_SESSION_TYPE says wayland and no Qt platform
# is chosen, as on a Wayland desktop with XWayland, where Qt would go to Wayland. The control
# window and the saved note must appear on the X display, the note at its place, and SIGTERM
# must end the program with its note saved.
# Usage: wayland_session.sh SOURCE-DIR PATH-OF-PINLETS
set -euo pipefail
if [[ "${1:-}" != --on-display ]]; then
    exec bash "$1/tests/support/with-xvfb.sh" bash "$0" --on-display "$2"
fi
pinlets=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-wayland.XXXXXXXX")
program=""
compositor=""
cleanup() {
    [[ -n "$program" ]] && kill -KILL "$program" 2>/dev/null
    [[ -n "$compositor" ]] && kill -TERM "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

notes=$tmp/notes
mkdir "$notes"
printf 'milk\r\n' >"$notes/Note1.TXT"
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=wayland-pinlets --idle-time=0 --no-config \
    >"$tmp/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
    [[ -S "$XDG_RUNTIME_DIR/wayland-pinlets" ]] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S "$XDG_RUNTIME_DIR/wayland-pinlets" ]]; then
    cat "$tmp/weston.log" >&2
    echo "FAIL: the Wayland compositor did not start" >&2
    exit 1
fi

(cd "$notes" && exec env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-pinlets \
    "$pinlets") >"$tmp/pinlets.log" 2>&1 &
program=$!

control=""
for _ in $(seq 100); do
    control=$(xdotool search --onlyvisible --name '^Pinlets 2\.0$' 2>/dev/null | head -n 1) || true
    [[ -n "$control" ]] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if [[ -z "$control" ]]; then
    cat "$tmp/pinlets.log" >&2
    echo "FAIL: the control window never appeared on the X display" >&2
    exit 1
fi
note=$(xdotool search --onlyvisible --name '^Pinlet Note 1$' | head -n 1) || true
if [[ -z "$note" ]]; then
    fail "note 1 is not on the X display"
else
    place=$(xwininfo -id "$note" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x "," y " " w "x" h }')
    [[ "$place" == "-5,97 202x130" ]] || fail "note 1 stands at $place, not at -5,97 202x130"
fi

kill -TERM "$program"
status=0
wait "$program" || status=$?
program=""
[[ "$status" == 0 ]] || fail "SIGTERM ended the program with status $status"
cmp -s "$notes/Note1.TXT" <(printf 'milk\r\n') || fail "Note1.TXT does not hold milk CR LF"

if [[ "$failures" -gt 0 ]]; then
    cat "$tmp/pinlets.log" >&2
    exit 1
fi
echo "PASS: the program came up on the X server in a Wayland session"
