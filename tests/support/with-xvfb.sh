#!/usr/bin/env bash
# Runs a command on a private Xvfb (1280x1024x24, 96 dpi, no TCP) and passes on its exit
# status. -displayfd lets the server take the first free display number itself, so tests
# started at once never collide. The tests, scripts/run.sh without a display and the
# benchmark scripts all start their display through this one script.
# Usage: with-xvfb.sh [--size WxH] COMMAND [ARGS...]
set -euo pipefail
size=1280x1024
if [[ "${1:-}" == --size ]]; then size=$2; shift 2; fi
[[ $# -ge 1 ]] || { echo "usage: $0 [--size WxH] COMMAND [ARGS...]" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-xvfb.XXXXXXXX")
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# In a session of its own: a Ctrl-C at the terminal reaches the command, which may still need
# the display to close down, and not the server, which is stopped once the command is done.
setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -dpi 96 -noreset \
    3>"$tmp/display" </dev/null >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
num=""
for _ in $(seq 200); do
    read -r num <"$tmp/display" 2>/dev/null && [[ "$num" =~ ^[0-9]+$ ]] && break
    num=""
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[[ -n "$num" ]] || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 2; }

export DISPLAY=:$num QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR
# No session bus: no desktop services, and a tray icon takes the XEmbed route.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-session-bus"
set +e
"$@"
status=$?
set -e
exit "$status"
