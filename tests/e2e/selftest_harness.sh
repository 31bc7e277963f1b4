#!/usr/bin/env bash
# Proves the end-to-end harness itself works, without the Pinlets program:
# display, window helpers, pointer and keyboard input, screenshots and pixels,
# tray, private printing, waiting, the checks and the clean-up on exit.
# Run as: bash tests/e2e/selftest_harness.sh /bin/true
# shellcheck disable=SC2016 # bash -c snippets get their values as arguments
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=harness.sh
source "$HERE/harness.sh"
e2e_init "$@"

# --- environment -----------------------------------------------------------
check "work folder exists" test -d "$E2E_TMP"
check_eq "HOME is inside the work folder" "$E2E_TMP/home" "$HOME"
check "HOME exists" test -d "$HOME"
check_eq "Qt uses xcb" "xcb" "$QT_QPA_PLATFORM"
check_eq "no Wayland display" "unset" "${WAYLAND_DISPLAY-unset}"
check_eq "UTF-8 C locale" "C.UTF-8" "$LC_ALL"
check "program path is absolute and executable" bash -c '[[ "$1" == /* && -x "$1" ]]' _ "$PINLETS"
# Before e2e_start_cups nothing may reach the machine's own print server.
check_eq "no print server before e2e_start_cups" "$E2E_TMP/cups.sock" "$CUPS_SERVER"
check_fails "lpstat finds no scheduler" bash -c 'lpstat -r | grep -q "is running"'

# --- display -------------------------------------------------------------------
e2e_start_display 1000x700
check "DISPLAY is a local display number" bash -c '[[ "$DISPLAY" =~ ^:[0-9]+$ ]]'
check "X socket of the display exists" test -S "/tmp/.X11-unix/X${DISPLAY#:}"
info=$(xdpyinfo)
check_eq "screen size" "1000x700" "$(awk '/dimensions:/ { print $2 }' <<<"$info")"
check_eq "screen depth" "24" "$(awk '/depth of root window:/ { print $5 }' <<<"$info")"
check_eq "screen resolution" "96x96" "$(awk '/resolution:/ { print $2 }' <<<"$info")"
check_eq "no window shown yet" "" "$(e2e_visible_titles all)"

# --- pixels of a known picture (no X involved) ------------------------------
convert -size 3x2 xc:black -fill 'rgb(1,2,254)' -draw 'point 2,1' \
    -fill 'rgb(128,127,255)' -draw 'point 0,1' "$E2E_TMP/tiny.png"
check_eq "pixel 2,1 is exact" "1 2 254" "$(e2e_pixel "$E2E_TMP/tiny.png" 2 1)"
check_eq "pixel 0,1 is exact" "128 127 255" "$(e2e_pixel "$E2E_TMP/tiny.png" 0 1)"
check_eq "pixel 1,1 is black" "0 0 0" "$(e2e_pixel "$E2E_TMP/tiny.png" 1 1)"
check_fails "pixel right of the picture fails" e2e_pixel "$E2E_TMP/tiny.png" 3 0
check_fails "pixel below the picture fails" e2e_pixel "$E2E_TMP/tiny.png" 0 2

# --- a window of known colours at a known place -------------------------------
# Left half blue, right half orange, so a swapped channel or an off-by-half
# position shows.
convert -size 30x40 xc:'#3366CC' -size 30x40 xc:'#CC6633' +append "$E2E_TMP/probe.png"
e2e_spawn display -borderwidth 0 -geometry +100+50 -title probe "$E2E_TMP/probe.png"
display_pid=$E2E_LAST_PID
probe=$(e2e_wait_window probe 10)
check "probe window appeared" test -n "$probe"
check_eq "probe geometry" "100 50 60 40" "$(e2e_geometry "$probe")"
check_eq "window id by exact title" "$probe" "$(e2e_window_id probe)"
check_fails "title match is case-sensitive" e2e_window_id PROBE
check_fails "title match is whole-title" e2e_window_id prob
e2e_screenshot "$E2E_TMP/shot1.png"
check_eq "screenshot size" "1000x700" "$(identify -format '%wx%h' "$E2E_TMP/shot1.png")"
check_eq "probe left half" "51 102 204" "$(e2e_pixel "$E2E_TMP/shot1.png" 110 60)"
check_eq "probe right half" "204 102 51" "$(e2e_pixel "$E2E_TMP/shot1.png" 159 89)"
check_eq "probe top-left pixel" "51 102 204" "$(e2e_pixel "$E2E_TMP/shot1.png" 100 50)"
check_eq "root just left of probe" "0 0 0" "$(e2e_pixel "$E2E_TMP/shot1.png" 99 50)"
check_eq "root just below probe" "0 0 0" "$(e2e_pixel "$E2E_TMP/shot1.png" 130 90)"

# --- pointer and keyboard, seen by xev ----------------------------------------
# A 3 pixel X border: the inside starts at 303,303.
e2e_spawn xev -bw 3 -geometry 200x100+300+300 -name xevprobe
xev_log=$E2E_TMP/spawn-$E2E_SPAWN_COUNT.log
xevwin=$(e2e_wait_window xevprobe 10)
check_eq "xev geometry is its inside" "303 303 200 100" "$(e2e_geometry "$xevwin")"
check_eq "visible windows of all programs" $'probe\nxevprobe' "$(e2e_visible_titles all)"

# Press positions xev saw, as "x,y root:X,Y" lines.
xev_presses() {
    awk '/^ButtonPress event/ { p = 1; next }
         p && /root:/ { match($0, /\([0-9-]+,[0-9-]+\), root:\([0-9-]+,[0-9-]+\)/)
                        s = substr($0, RSTART, RLENGTH); gsub(/[()]/, "", s); sub(/, /, " ", s); print s; p = 0 }' "$xev_log"
}
# Text and key names of the key presses xev saw.
xev_text() {
    awk '/^KeyPress event/ { p = 1; next }
         p && /XLookupString gives [1-9]/ { match($0, /".*"$/); printf "%s", substr($0, RSTART + 1, RLENGTH - 2); p = 0 }
         p && /XLookupString gives 0/ { p = 0 }' "$xev_log"
}
xev_keysyms() {
    awk '/^KeyPress event/ { p = 1; next }
         p && /keysym/ { match($0, /keysym 0x[0-9a-f]+, [^)]+\)/); s = substr($0, RSTART, RLENGTH)
                         sub(/^keysym 0x[0-9a-f]+, /, "", s); sub(/\)$/, "", s); print s; p = 0 }' "$xev_log"
}
e2e_click_window "$xevwin" 48 38
e2e_click 350 341
e2e_click 350 341 # pointer already there: must not hang
check_eq "clicks reach the right spots" $'48,38 root:351,341\n47,38 root:350,341\n47,38 root:350,341' \
    "$(e2e_wait_until 5 bash -c '[[ $(grep -c "^ButtonPress" "$1") -ge 3 ]] && echo ok' _ "$xev_log" >/dev/null; xev_presses)"
: >"$xev_log"
e2e_type 'Hi there, "note" 1!'
e2e_wait_until 5 bash -c 'grep -q "(21) \"!\"" "$1"' _ "$xev_log" >/dev/null || true
check_eq "typed text arrives" 'Hi there, "note" 1!' "$(xev_text)"
: >"$xev_log"
e2e_key ctrl+s Escape
e2e_wait_until 5 bash -c 'grep -q "Escape" "$1"' _ "$xev_log" >/dev/null || true
check_eq "keys arrive in order" $'Control_L\ns\nEscape' "$(xev_keysyms)"

# --- starting the program ------------------------------------------------------
# A stand-in program: notes where and how it was started, then shows a window
# titled like the real main window.
real_program=$PINLETS
cat >"$E2E_TMP/fake-pinlets" <<EOF
#!/bin/sh
pwd >"$E2E_TMP/fake.out"
printf '%s\n' "\$@" >>"$E2E_TMP/fake.out"
echo "fake program says hello"
exec display -borderwidth 0 -geometry +400+300 -title "Pinlets 2.0" "$E2E_TMP/probe.png"
EOF
chmod +x "$E2E_TMP/fake-pinlets"
mkdir -p "$E2E_TMP/run dir"
PINLETS=$E2E_TMP/fake-pinlets
e2e_start_program "$E2E_TMP/run dir" --one "two words" >"$E2E_TMP/started.out"
check_eq "start prints the window id" "$E2E_WID" "$(cat "$E2E_TMP/started.out")"
check_eq "start finds the main window" "$(e2e_window_id "Pinlets 2.0")" "$E2E_WID"
check_eq "program ran in the folder with the arguments" "$E2E_TMP/run dir"$'\n--one\ntwo words' \
    "$(cat "$E2E_TMP/fake.out")"
check "program output goes to pinlets.log" grep -q "fake program says hello" "$E2E_TMP/pinlets.log"
check_eq "main window geometry" "400 300 60 40" "$(e2e_geometry "$E2E_WID")"
# display sets no _NET_WM_PID; give it one so the per-process listing can be shown.
xprop -id "$E2E_WID" -f _NET_WM_PID 32c -set _NET_WM_PID "$E2E_PID"
check_eq "visible windows of the program only" "Pinlets 2.0" "$(e2e_visible_titles)"
fake_pid=$E2E_PID
kill -KILL "$fake_pid"
rc=0
e2e_wait_gone "$fake_pid" 5 || rc=$?
check_eq "exit status of a killed program" 137 "$rc"
check_eq "its window is gone" "" "$(e2e_visible_titles "$fake_pid")"

PINLETS=/bin/false
check_fails "start fails when the program exits without a window" e2e_start_program "$E2E_TMP"
# Launching without waiting for a window, and the exit status of the program.
PINLETS=$E2E_TMP/exit5
printf '#!/bin/sh\nsleep 0.2\nexit 5\n' >"$PINLETS"
chmod +x "$PINLETS"
e2e_launch "$E2E_TMP"
rc=0
e2e_wait_gone "$E2E_PID" 5 || rc=$?
check_eq "launched program's exit status" 5 "$rc"
PINLETS=$real_program

# --- waiting -----------------------------------------------------------------
e2e_spawn sh -c "sleep 0.3; touch '$E2E_TMP/later'"
check "wait_until sees a file made later" e2e_wait_until 5 test -e "$E2E_TMP/later"
check_fails "wait_until gives up" e2e_wait_until 0.3 test -e "$E2E_TMP/never"
check_eq "wait_until prints the successful output" "found" "$(e2e_wait_until 2 echo found)"
e2e_spawn sh -c 'sleep 0.2; exit 7'
rc=0
e2e_wait_gone "$E2E_LAST_PID" 5 || rc=$?
check_eq "wait_gone returns the exit status" 7 "$rc"
e2e_spawn sleep 30
rc=0
e2e_wait_gone "$E2E_LAST_PID" 0.3 2>/dev/null || rc=$?
check_eq "wait_gone times out on a running process" 124 "$rc"

# --- tray ----------------------------------------------------------------------
check_fails "no tray before e2e_start_tray" e2e_selection_owner _NET_SYSTEM_TRAY_S0
e2e_start_tray
owner=$(e2e_selection_owner _NET_SYSTEM_TRAY_S0 || true)
check "tray selection is owned" test -n "$owner"
check "tray selection owner is a real window" xwininfo -id "$owner"
panel=$(e2e_wait_window panel 5)
check_eq "tray sits in the bottom right corner" "900 668 100 32" "$(e2e_geometry "$panel")"
# A window of a made-up process put inside the tray stands for an embedded icon.
e2e_spawn display -borderwidth 0 -geometry +10+10 -title iconprobe "$E2E_TMP/tiny.png"
icon=$(e2e_wait_window iconprobe 10)
xprop -id "$icon" -f _NET_WM_PID 32c -set _NET_WM_PID 999999
xdotool windowreparent "$icon" "$panel"
check_eq "tray icon of a process is found" "$icon" "$(e2e_wait_until 5 e2e_tray_icon_id 999999)"
check_fails "no tray icon for another process" e2e_tray_icon_id 999998

# --- printing ------------------------------------------------------------------
# The private backend on its own, before any scheduler: it names its device, and a job it
# cannot place fails (exit 1, CUPS's "backend failed") without leaving a file.
backend=$HERE/pdffile_backend.sh
check_eq "the private backend names its device" 'file pdffile "Unknown" "PDF files in a folder"' \
    "$(bash "$backend")"
mkdir -p "$E2E_TMP/direct"
rc=0
echo x | DEVICE_URI=pdffile:$E2E_TMP/no-such-folder bash "$backend" 7 me t 1 '' 2>/dev/null || rc=$?
check_eq "a job for a missing folder fails" 1 "$rc"
rc=0
DEVICE_URI=pdffile:$E2E_TMP/direct bash "$backend" 7 me t 1 '' </dev/null 2>/dev/null || rc=$?
check_eq "an empty job fails" 1 "$rc"
rc=0
echo 'not a page' | DEVICE_URI=pdffile:$E2E_TMP/direct bash "$backend" 7 me t 1 '' 2>/dev/null || rc=$?
check_eq "a job Ghostscript cannot read fails" 1 "$rc"
check_eq "failed jobs leave nothing behind" "" "$(ls -A "$E2E_TMP/direct")"

# The names of /etc/cups's entries: a private print server adds none, as root or not.
etc_cups() { [[ ! -d /etc/cups ]] || find /etc/cups -mindepth 1 -printf '%P\n' | LC_ALL=C sort; }
etc_before=$(etc_cups)

# Prints through one route and checks the page and the queue; the scheduler is stopped
# again at the end and its folders removed, so the next route starts with job 1.
print_route() {
    local label=$1 want_backend=$2 want_user=$3
    e2e_start_cups
    check_eq "$label: printed by $want_backend" "$want_backend" "$E2E_CUPS_BACKEND"
    check_eq "$label: scheduler runs as $want_user" "$want_user" \
        "$(ps -o user= -p "$E2E_CUPS_PID" | tr -d ' ')"
    check_eq "$label: CUPS_SERVER is the private socket" "$E2E_TMP/cups.sock" "$CUPS_SERVER"
    check "$label: private scheduler runs" bash -c 'lpstat -r | grep -q "is running"'
    check_eq "$label: default destination" "system default destination: $E2E_CUPS_QUEUE" "$(lpstat -d)"
    check "$label: queue enabled" bash -c 'lpstat -p "$1" | grep -q enabled' _ "$E2E_CUPS_QUEUE"
    check "$label: queue accepting" bash -c 'lpstat -a "$1" | grep -q accepting' _ "$E2E_CUPS_QUEUE"
    local text
    local -a pdfs
    text="selftest line $$ $(basename "$E2E_TMP")"
    printf '%s\n' "$text" | lp -t selftest >/dev/null
    mapfile -t pdfs < <(e2e_wait_pdfs 1 60)
    check_eq "$label: one PDF landed" 1 "${#pdfs[@]}"
    check_eq "$label: PDF is named after the job" "$E2E_PDF_DIR/selftest-job_1.pdf" "${pdfs[0]:-}"
    check_eq "$label: PDF has one page" 1 "$(pdfinfo "${pdfs[0]}" 2>/dev/null | awk '/^Pages:/ { print $2 }')"
    check_eq "$label: PDF holds the text" "$text" "$(pdftotext "${pdfs[0]}" - 2>/dev/null | sed '/^[[:space:]]*$/d')"
    check_eq "$label: the page is A4, as the driver sets it" "595 x 842" \
        "$(pdfinfo "${pdfs[0]}" 2>/dev/null | sed -n 's/^Page size: *\([0-9]*\)[.0-9]* x \([0-9]*\)[.0-9]* pts.*/\1 x \2/p')"
    printf 'second\n' | lp -t selftest >/dev/null
    mapfile -t pdfs < <(e2e_wait_pdfs 2 60)
    check_eq "$label: a second job with the same title is a second file" 2 "${#pdfs[@]}"
    check_eq "$label: the newest PDF is listed last" "second" "$(pdftotext "${pdfs[1]:-/dev/null}" - 2>/dev/null | sed '/^[[:space:]]*$/d')"
    if [[ "$want_backend" == pdffile ]]; then
        # A PDF sent as it is (no filters) is printed as well; a title that is a path
        # names the file after its last part, with a space made safe.
        lp -o raw -t 'some/folder/odd name.txt' "${pdfs[0]}" >/dev/null
        mapfile -t pdfs < <(e2e_wait_pdfs 3 60)
        check_eq "$label: a raw PDF job is a third file" 3 "${#pdfs[@]}"
        check_eq "$label: named after the title's last part" "$E2E_PDF_DIR/odd_name.txt-job_3.pdf" "${pdfs[2]:-}"
        check_eq "$label: with the first job's text" "$text" "$(pdftotext "${pdfs[2]:-/dev/null}" - 2>/dev/null | sed '/^[[:space:]]*$/d')"
    fi
    check_eq "$label: nothing left in the queue" "" "$(lpstat -o)"
    local cups_pid=$E2E_CUPS_PID
    e2e_stop_cups
    check_fails "$label: scheduler is stopped" kill -0 "$cups_pid"
    check_fails "$label: lp fails without the scheduler" bash -c 'echo x | lp'
    check_eq "$label: CUPS_SERVER still private" "$E2E_TMP/cups.sock" "$CUPS_SERVER"
    rm -rf -- "$E2E_TMP/cups" "$E2E_PDF_DIR"
}

me=$(id -un)
if ((EUID != 0)); then
    # An ordinary user's scheduler runs as that user and prints with the private backend.
    print_route "user" pdffile "$me"
else
    # Root prints with the real cups-pdf where cupsd can have its own mount namespace
    # (unless the run asks for no namespace)...
    if [[ "${E2E_CUPS_NO_NAMESPACE:-0}" != 1 ]] && unshare --mount --propagation private true 2>/dev/null; then
        print_route "root" cups-pdf root
    fi
    # ...and with the private backend where it cannot.
    E2E_CUPS_NO_NAMESPACE=1 print_route "root, no namespace" pdffile root
fi
check_eq "no file was added under /etc/cups" "$etc_before" "$(etc_cups)"

# --- the checks themselves (in subshells, so the counts here stay honest) ------
out=$(check_eq demo "a b" "a c")
check_eq "check_eq failure shows expected and actual" \
    $'FAIL - demo\n    expected: \'a b\'\n    actual:   \'a c\'' "$out"
check_eq "check_eq success line" "ok - demo" "$(check_eq demo same same)"
out=$(check demo sh -c 'echo oops; exit 3')
check "check failure shows the status" grep -q 'actual:   exit status 3' <<<"$out"
check "check failure shows the output" grep -q 'oops' <<<"$out"
printf 'a\tb\n\0z' >"$E2E_TMP/bytes"
check_eq "check_file_bytes passes on equal bytes" "ok - bytes" \
    "$(check_file_bytes bytes "$E2E_TMP/bytes" 'a\tb\n\0z')"
out=$(check_file_bytes bytes "$E2E_TMP/bytes" 'a\tb\n\0y')
check "check_file_bytes fails on one changed byte" grep -q '^FAIL - bytes' <<<"$out"
check "check_file_bytes shows a dump" grep -q '\\0   z' <<<"$out"
out=$(check_file_bytes bytes "$E2E_TMP/bytes" 'a\tb\n')
check "check_file_bytes fails on a missing last byte" grep -q '^FAIL - bytes' <<<"$out"
out=$(check_file_bytes bytes "$E2E_TMP/no-such-file" '')
check "check_file_bytes fails on a missing file" grep -q 'no such file' <<<"$out"
check_eq "check_missing passes on a missing file" "ok - gone" "$(check_missing gone "$E2E_TMP/no-such-file")"
out=$(check_missing gone "$E2E_TMP/bytes")
check "check_missing fails on an existing file" grep -q '^FAIL - gone' <<<"$out"
rc=0
out=$(E2E_PASSED=3 E2E_FAILED=0 e2e_finish 2>/dev/null) || rc=$?
check_eq "finish: all passed" "0|3 passed, 0 failed" "$rc|$(tail -n 1 <<<"$out")"
rc=0
out=$(E2E_PASSED=3 E2E_FAILED=1 e2e_finish 2>/dev/null) || rc=$?
check_eq "finish: a failure fails" "1|3 passed, 1 failed" "$rc|$(tail -n 1 <<<"$out")"
rc=0
out=$(E2E_PASSED=0 E2E_FAILED=0 e2e_finish 2>/dev/null) || rc=$?
check_eq "finish: no check at all fails" "1|0 passed, 0 failed" "$rc|$(tail -n 1 <<<"$out")"

# --- clean-up of whole runs ------------------------------------------------------
# Processes of a finished run that are still there (zombies do not count).
still_running() {
    local p
    for p in "$@"; do
        [[ -n "$p" ]] || continue
        if [[ -e /proc/$p ]] && [[ "$(ps -o stat= -p "$p" 2>/dev/null)" != Z* ]]; then echo "$p"; fi
    done
}
nested=$E2E_TMP/nested.sh
cat >"$nested" <<EOF
#!/usr/bin/env bash
set -euo pipefail
source "$HERE/harness.sh"
e2e_init "\$@"
e2e_start_display 640x480
e2e_start_tray
if [[ "\${WITH_CUPS:-0}" == 1 ]]; then e2e_start_cups; fi
e2e_spawn sleep 300
printf '%s\n' "\$E2E_TMP" "\${DISPLAY#:}" "\$E2E_XVFB_PID" "\$E2E_TRAY_PID" "\$E2E_CUPS_PID" "\$E2E_LAST_PID" >"\$INFO"
check_eq "nested check" a a
case "\$MODE" in
    abort) false ;;
    finish) e2e_finish ;;
    # A job started with a plain "&", not e2e_spawn, must be stopped as well.
    signal) sleep 60 & echo \$! >"\$INFO.job"; wait \$! ;;
esac
EOF

# A run that aborts under set -e still stops everything and reports failure.
rc=0
out=$(INFO=$E2E_TMP/info1 MODE=abort WITH_CUPS=1 bash "$nested" /bin/true 2>/dev/null) || rc=$?
mapfile -t info <"$E2E_TMP/info1"
check_eq "aborted run exits non-zero" 1 "$rc"
check_eq "aborted run counts the abort" "1 passed, 1 failed" "$(tail -n 1 <<<"$out")"
check_eq "aborted run leaves no process" "" "$(still_running "${info[@]:2}")"
check_missing "aborted run removes its folder" "${info[0]}"
# Runs in parallel may take the freed display number at once, so only a lock
# still naming the old server would be a fault.
check_fails "aborted run's server released its display lock" grep -qw "${info[2]}" "/tmp/.X${info[1]}-lock"

# E2E_KEEP=1 keeps the folder and says where it is.
rc=0
err=$(INFO=$E2E_TMP/info2 MODE=finish E2E_KEEP=1 bash "$nested" /bin/true 2>&1 >"$E2E_TMP/out2") || rc=$?
mapfile -t info <"$E2E_TMP/info2"
check_eq "finished run exits 0" 0 "$rc"
check_eq "finished run ends with the tally" "1 passed, 0 failed" "$(tail -n 1 "$E2E_TMP/out2")"
check "kept folder exists" test -d "${info[0]}"
check "kept folder is named" grep -qF "kept work folder: ${info[0]}" <<<"$err"
check_eq "finished run leaves no process" "" "$(still_running "${info[@]:2}")"
[[ "${info[0]}" == "${TMPDIR:-/tmp}"/pinlets-e2e.* ]] && rm -rf -- "${info[0]}"

# A run stopped by SIGTERM (as a test runner's timeout does) cleans up too.
INFO=$E2E_TMP/info3 MODE=signal bash "$nested" /bin/true >/dev/null 2>&1 &
nested_pid=$!
e2e_wait_until 20 test -s "$E2E_TMP/info3.job" >/dev/null || true
kill -TERM "$nested_pid"
rc=0
wait "$nested_pid" || rc=$?
mapfile -t info <"$E2E_TMP/info3"
job_pid=$(cat "$E2E_TMP/info3.job" 2>/dev/null || true)
check_eq "terminated run exits 143" 143 "$rc"
check "terminated run had a plain background job" test -n "$job_pid"
check_eq "terminated run leaves no process" "" "$(still_running "${info[@]:2}" "$job_pid")"
check_missing "terminated run removes its folder" "${info[0]}"

# Only the processes of this run must be gone at its end; the display pid of
# this run is still alive here, proving the nested runs did not touch it.
check_eq "this run's display survives the nested runs" "$E2E_XVFB_PID" "$(still_running "$E2E_XVFB_PID")"
check_eq "this run's probe window survives" "$display_pid" "$(still_running "$display_pid")"

e2e_finish
