#!/usr/bin/env bash
# Runs a command on a private Xvfb (1280x1024x24, 96 dpi, no TCP) and passes on its exit
# status. -displayfd lets the server take the first free display number itself, so tests
# started at once never collide. The tests, scripts/run.sh without a display and the
# benchmark scripts all start their display through this one script. With --wm, that window
# manager runs on the display before the command starts, and stops with it.
# Usage: with-xvfb.sh [--size WxH] [--wm openbox|xfwm4] COMMAND [ARGS...]
set -euo pipefail
usage="usage: $0 [--size WxH] [--wm openbox|xfwm4] COMMAND [ARGS...]"
size=1280x1024
wm=""
while [[ $# -ge 2 ]]; do
    case "$1" in
        --size) size=$2; shift 2 ;;
        --wm) wm=$2; shift 2 ;;
        *) break ;;
    esac
done
case "$wm" in
    ""|openbox|xfwm4) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
[[ $# -ge 1 ]] || { echo "$usage" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-xvfb.XXXXXXXX")
xvfb=""
wmpid=""
wmbus=""
# How the servers end says nothing of the command's result: the script's status stays the
# command's however they end (under set -e, a failing last step here would replace it).
cleanup() {
    local pid
    for pid in "$wmpid" "$wmbus" "$xvfb"; do
        [[ -n "$pid" ]] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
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
    read -r num 2>/dev/null <"$tmp/display" && [[ "$num" =~ ^[0-9]+$ ]] && break
    num=""
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[[ -n "$num" ]] || { cat "$tmp/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 2; }

export DISPLAY=:$num QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR
# No session bus: no desktop services, and a tray icon takes the XEmbed route.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-session-bus"

# A window manager has taken the screen once it names its check window on the root
# (_NET_SUPPORTING_WM_CHECK): from then on it manages every window that is mapped.
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
if [[ -n "$wm" ]]; then
    command -v "$wm" >/dev/null || { echo "$wm is not installed" >&2; exit 2; }
    case "$wm" in
        openbox) wmcommand=(openbox --sm-disable) ;;
        # No compositor: what is measured is the window manager's placing and stacking.
        xfwm4) wmcommand=(xfwm4 --compositor=off --sm-client-disable) ;;
    esac
    # Its own home: nothing of the user's settings reaches the test, and it writes nowhere else.
    mkdir -p "$tmp/wm-home"
    wmbusaddress="unix:path=$tmp/no-session-bus"
    if [[ "$wm" == xfwm4 ]]; then
        # xfwm4 reads its settings through xfconfd, which a session bus starts on demand. The
        # bus is the window manager's alone: the command still runs without desktop services.
        command -v dbus-daemon >/dev/null || { echo "xfwm4 needs dbus-daemon" >&2; exit 2; }
        wmbusaddress="unix:path=$tmp/wm-bus"
        HOME="$tmp/wm-home" setsid dbus-daemon --session --nofork --nopidfile --address="$wmbusaddress" \
            </dev/null >"$tmp/wm-bus.log" 2>&1 &
        wmbus=$!
        for _ in $(seq 200); do
            [[ -S "$tmp/wm-bus" ]] && break
            kill -0 "$wmbus" 2>/dev/null || break
            sleep 0.05
        done
        [[ -S "$tmp/wm-bus" ]] || { cat "$tmp/wm-bus.log" >&2; echo "the window manager's bus did not start" >&2; exit 2; }
    fi
    HOME="$tmp/wm-home" XDG_CONFIG_HOME="$tmp/wm-home/.config" XDG_CACHE_HOME="$tmp/wm-home/.cache" \
        NO_AT_BRIDGE=1 GTK_A11Y=none DBUS_SESSION_BUS_ADDRESS="$wmbusaddress" setsid "${wmcommand[@]}" </dev/null >"$tmp/wm.log" 2>&1 &
    wmpid=$!
    for _ in $(seq 200); do
        wm_running && break
        kill -0 "$wmpid" 2>/dev/null || break
        sleep 0.05
    done
    wm_running || { cat "$tmp/wm.log" >&2; echo "$wm did not take the screen" >&2; exit 2; }
fi
set +e
"$@"
status=$?
set -e
exit "$status"
