# Helpers for the install and package checks: sourced, not run.
# They expect $tmp (a private temporary folder) and count failures in $failures.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() { [ "$failures" -eq 0 ] || exit 1; echo "PASS: $1"; }

# stage BUILD-DIR DESTDIR: installs the build as a packager would, under the prefix /usr,
# into DESTDIR.
stage() {
    DESTDIR=$2 cmake --install "$1" --prefix /usr > "$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }
}

# window_named TITLE [SECONDS]: prints the id of the one visible window whose title is exactly
# TITLE, once it is there; fails after SECONDS (10). xdotool matches case-insensitively and by
# pattern, so the name is compared again.
window_named() {
    local title=$1 seconds=${2:-10} w
    for _ in $(seq $((seconds * 10))); do
        for w in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
            [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# wait_for_file PATH [SECONDS]
wait_for_file() {
    for _ in $(seq $((${2:-10} * 10))); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# stop_program PID: a stop signal saves every shown note and the colour, then the program ends.
stop_program() {
    kill -TERM "$1" 2>/dev/null || return 0
    for _ in $(seq 100); do
        # Not always a child of this shell: a launcher may have started it.
        kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    fail "process $1 did not end on SIGTERM"
}
