#!/usr/bin/env bash
# One copy of the program per notes folder: a second start in a folder where a copy runs opens
# no window, touches no file and ends at once with status 0, after bringing the running copy's
# control window forward, whether it was hidden through the tray or minimised. A copy killed
# with -9 keeps nobody out; copies in different folders run side by side; a folder that cannot
# hold the lock still runs the program.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display
e2e_start_tray

# Every file under DIR with its size, mode, time and checksum, one a line.
folder_state() {
    (cd "$1" && find . -printf '%p %s %m %T@\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort)
}

# The number of mapped top-level windows of every program on the display.
mapped_windows() {
    local w n=0
    for w in $(_e2e_root_children); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && n=$((n + 1))
    done
    echo "$n"
}

# Starts the program in DIR as a person would from a terminal and waits (at most 10 s) for it
# to end; prints its exit status.
start_again_in() {
    local rc=0
    timeout 10 bash -c 'cd -- "$1" && exec "$2"' _ "$1" "$PINLETS" </dev/null >>"$E2E_TMP/again.log" 2>&1 || rc=$?
    echo "$rc"
}

# The visible control window of process PID.
control_window_of() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Pinlets 2\.0$' 2>/dev/null); do
        [[ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk -F' = ' '/=/ { print $2 }')" == "$1" ]] || continue
        printf '0x%x\n' "$w"
        return 0
    done
    return 1
}

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null
first=$E2E_PID
main=$E2E_WID
click_button cmdNew
e2e_wait_window "Pinlet Note 1" >/dev/null
click_into_note 1
e2e_type "typed in the first copy"
# The first copy keeps what was typed in a recovery record; let that settle before the files
# are compared, so only the second start could change them.
require "the first copy records the typing" e2e_wait_until 5 grep -q "typed in the first copy" "$notes/.pinlets/recovery/Note1.rec"

# Hidden through the tray, then a second start.
icon=$(e2e_wait_until 10 e2e_tray_icon_id) || icon=""
require "the first copy's icon is in the tray" test -n "$icon"
click_centre "$icon"
require "a click on the icon hides the control window" e2e_wait_until 5 control_window_hidden
windows_before=$(mapped_windows)
files_before=$(folder_state "$notes")
check_eq "a second start in the same folder ends at once with status 0" 0 "$(start_again_in "$notes")"
shown=$(e2e_wait_window "Pinlets 2.0" 5) || shown=""
check_eq "the first copy's control window is shown again" "$((main))" "$((${shown:-0}))"
check_eq "it takes the keyboard" "$((main))" "$(xdotool getwindowfocus)"
check_eq "no other window came: only the control window is back" "$((windows_before + 1))" "$(mapped_windows)"
check_eq "no question was asked" "" "$(e2e_visible_titles all | grep -x 'Kestrow Software' || true)"
check_eq "the second start touched no file" "$files_before" "$(folder_state "$notes")"
check_eq "the first copy keeps its notes" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"

# Shown already: a second start changes nothing a person can see, and the edits stay the
# first copy's to save.
windows_before=$(mapped_windows)
check_eq "a second start while the window is shown ends with status 0 too" 0 "$(start_again_in "$notes")"
check_eq "the window count is unchanged" "$windows_before" "$(mapped_windows)"
# It never opens the display at all: with none to open, it still hands over and ends with 0.
no_display_rc=0
(unset DISPLAY; cd "$notes" && timeout 10 "$PINLETS") </dev/null >>"$E2E_TMP/again.log" 2>&1 || no_display_rc=$?
check_eq "a second start needs no display of its own" 0 "$no_display_rc"
click_button cmdSavall
wait_no_notes
check_file_bytes "the first copy's Save All keeps what was typed" "$notes/Note1.TXT" 'typed in the first copy\r\n'
check_file_bytes "and the note it restored" "$notes/Note2.TXT" 'two\r\n'

# kill -9 leaves the lock behind; the next start takes it over and starts as usual.
kill -KILL "$first"
e2e_wait_gone "$first" 5 || true
check "the killed copy left its lock" test -e "$notes/.pinlets/instance.lock"
check "a start after kill -9 shows the control window" e2e_start_program "$notes"
check_eq "and the notes saved before" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
check "the new copy holds the folder" test "$(head -n 1 "$notes/.pinlets/instance.lock")" = "$E2E_PID"
windows_before=$(mapped_windows)
check_eq "a second start hands over to the new copy" 0 "$(start_again_in "$notes")"
check_eq "and opens no window" "$windows_before" "$(mapped_windows)"
exit_with alt+n
check "the copy after the crash ends through Exit" program_ended
check_missing "Exit gives the folder back" "$notes/.pinlets/instance.lock"

# Two folders at once, one of them named with bytes that are no text.
alpha=$E2E_TMP/alpha
beta=$E2E_TMP/$'beta-\xff\xfe'
mkdir -p "$alpha" "$beta"
printf 'alpha\r\n' >"$alpha/Note1.TXT"
printf 'beta\r\n' >"$beta/Note3.TXT"
e2e_launch "$alpha"
alpha_pid=$E2E_PID
e2e_launch "$beta"
beta_pid=$E2E_PID
alpha_main=$(e2e_wait_until 15 control_window_of "$alpha_pid") || alpha_main=""
beta_main=$(e2e_wait_until 15 control_window_of "$beta_pid") || beta_main=""
check "the copy in the first folder shows its control window" test -n "$alpha_main"
check "the copy in the second folder shows its control window" test -n "$beta_main"
check_eq "the first shows its own note" "Pinlet Note 1" "$(e2e_visible_titles "$alpha_pid" | grep '^Pinlet ' || true)"
check_eq "the second shows its own note" "Pinlet Note 3" "$(e2e_visible_titles "$beta_pid" | grep '^Pinlet ' || true)"
check "the oddly named folder holds its lock" test -e "$beta/.pinlets/instance.lock"
windows_before=$(mapped_windows)
check_eq "a second start in the oddly named folder hands over" 0 "$(start_again_in "$beta")"
check_eq "and opens no window" "$windows_before" "$(mapped_windows)"
check "both copies still run" bash -c "kill -0 $alpha_pid && kill -0 $beta_pid"
kill -TERM "$alpha_pid" "$beta_pid"
e2e_wait_gone "$alpha_pid" 10 || true
e2e_wait_gone "$beta_pid" 10 || true

# Two starts at the same moment, as a double click on a launcher makes them: one copy runs,
# the other hands over to it, even while that copy is still starting, and ends with 0.
twins=$E2E_TMP/twins
mkdir -p "$twins"
printf 'twin\r\n' >"$twins/Note6.TXT"
e2e_launch "$twins"
twin_a=$E2E_PID
e2e_launch "$twins"
twin_b=$E2E_PID
one_twin_left() { ! kill -0 "$twin_a" 2>/dev/null || ! kill -0 "$twin_b" 2>/dev/null; }
check "one of two simultaneous starts ends" e2e_wait_until 10 one_twin_left
if kill -0 "$twin_a" 2>/dev/null; then running=$twin_a ended=$twin_b; else running=$twin_b ended=$twin_a; fi
ended_rc=0
e2e_wait_gone "$ended" 5 || ended_rc=$?
check_eq "it ends with status 0" 0 "$ended_rc"
check "the other shows the control window" e2e_wait_until 15 control_window_of "$running"
check_eq "and the folder's note, once" "Pinlet Note 6" "$(e2e_visible_titles all | grep "^Pinlet Note " || true)"
check "it keeps running" bash -c "sleep 0.5; kill -0 $running"
kill -TERM "$running"
e2e_wait_gone "$running" 10 || true

# A folder that cannot hold the lock runs the program without the guard. Root may write
# anywhere, so for root the folder is a read-only mount of a private mount namespace.
readonly_notes=$E2E_TMP/readonly
mkdir -p "$readonly_notes"
ro_start=$E2E_TMP/start-readonly.sh
if [[ "$(id -u)" == 0 ]] && unshare --mount --propagation private true 2>/dev/null; then
    cat >"$ro_start" <<SCRIPT
#!/bin/sh
set -e
mount -t tmpfs tmpfs "$readonly_notes"
printf 'read only\\r\\n' >"$readonly_notes/Note4.TXT"
mount -o remount,ro "$readonly_notes"
cd "$readonly_notes"
exec "$PINLETS"
SCRIPT
    chmod +x "$ro_start"
    ro_program=(unshare --mount --propagation private "$ro_start")
elif [[ "$(id -u)" != 0 ]]; then
    printf 'read only\r\n' >"$readonly_notes/Note4.TXT"
    chmod 0555 "$readonly_notes"
    ro_program=("$PINLETS")
else
    ro_program=()
fi
if ((${#ro_program[@]})); then
    saved_program=$PINLETS
    printf '#!/bin/sh\nexec %s\n' "$(printf '%q ' "${ro_program[@]}")" >"$E2E_TMP/ro-launch.sh"
    chmod +x "$E2E_TMP/ro-launch.sh"
    PINLETS=$E2E_TMP/ro-launch.sh
    check "a read-only folder still runs the program" e2e_start_program "$readonly_notes"
    PINLETS=$saved_program
    check_eq "with its notes" "Pinlet Note 4" "$(shown_notes)"
    kill -TERM "$E2E_PID"
    e2e_wait_gone "$E2E_PID" 10 || true
    chmod 0755 "$readonly_notes"
else
    _e2e_log "no read-only folder can be made here (root without mount namespaces): part skipped"
fi

# Minimised under a window manager: the second start un-minimises, raises and activates it.
mini=$E2E_TMP/mini
mkdir -p "$mini"
e2e_start_program "$mini" >/dev/null
main=$E2E_WID
e2e_spawn openbox --sm-disable
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
require "openbox manages the display" e2e_wait_until 10 wm_running
wm_state() { xprop -id "$main" WM_STATE 2>/dev/null | awk '/window state:/ { print $3 }'; }
require "openbox manages the control window" e2e_wait_until 10 bash -c "xprop -id $main WM_STATE | grep -q 'window state: Normal'"
xdotool windowminimize "$main"
check "the control window is minimised" e2e_wait_until 5 bash -c "xprop -id $main WM_STATE | grep -q 'window state: Iconic'"
check_eq "a second start while it is minimised ends with status 0" 0 "$(start_again_in "$mini")"
check "the control window is no longer minimised" e2e_wait_until 5 bash -c "xprop -id $main WM_STATE | grep -q 'window state: Normal'"
check "it is the active window" e2e_wait_until 5 bash -c "[ \$((\$(xdotool getactivewindow))) = $((main)) ]"
check "it is viewable" e2e_wait_until 5 bash -c "xwininfo -id $main | grep -q IsViewable"
e2e_finish
