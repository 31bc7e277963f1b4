# shellcheck shell=bash
# shellcheck disable=SC2034 # many variables are set here for the sourcing test
# End-to-end test harness for Pinlets: sourced by every tests/e2e/*.sh script.
#
# A test script looks like:
#
#   #!/usr/bin/env bash
#   set -euo pipefail
#   source "$(dirname "$0")/harness.sh"
#   e2e_init "$@"                 # $1 is the path of the built pinlets binary
#   e2e_start_display
#   e2e_start_tray
#   e2e_start_program "$E2E_TMP"  # sets E2E_PID and E2E_WID
#   check_eq "main window is shown" "Pinlets 2.0" "$(e2e_visible_titles)"
#   e2e_finish
#
# Everything a run starts (Xvfb, trayer, cupsd, the program, helpers) is
# private to that run and lives under $E2E_TMP, so several scripts can run at
# once (ctest -j).  An EXIT trap stops all of it and removes $E2E_TMP, even when
# the script aborts; E2E_KEEP=1 keeps the folder for a post-mortem.
#
# Functions that start something (e2e_init, e2e_start_*, e2e_spawn) set
# variables and register processes for clean-up, so they must be called
# directly, never inside $(...) or a pipeline; they refuse to run in a subshell.
#
# Variables for the test: PINLETS (absolute program path), E2E_TMP, E2E_PID
# and E2E_WID (last started program and its main window), E2E_PDF_DIR,
# E2E_CUPS_QUEUE, E2E_CUPS_BACKEND, E2E_LAST_PID (last e2e_spawn),
# E2E_XVFB_PID, E2E_TRAY_PID, E2E_CUPS_PID, and E2E_DISPLAY_US, E2E_TRAY_US,
# E2E_CUPS_US (start-up times in microseconds, for diagnostics only).
#
# Checks never stop the script: they print "ok - NAME" or "FAIL - NAME" with
# expected and actual values and are counted; e2e_finish prints the tally.
# Use `require` for a precondition whose failure makes the rest pointless.

E2E_PASSED=0
E2E_FAILED=0
E2E_PIDS=()
E2E_PID=""
E2E_WID=""
E2E_CUPS_PID=""
E2E_CUPS_BACKEND=""
E2E_XVFB_PID=""
E2E_TRAY_PID=""
E2E_LAST_PID=""
E2E_CLEAN_FILES=()
E2E_FINISHED=0
E2E_CLEANED=0
E2E_ERR_AT=""
E2E_SPAWN_COUNT=0
E2E_CUPS_QUEUE=pinlets-pdf

# ---------------------------------------------------------------------------
# small internals
# ---------------------------------------------------------------------------

# Messages from the harness go to stderr so they never mix with captured output.
_e2e_log() { printf 'e2e: %s\n' "$*" >&2; }

# Stop with a message; used for set-up errors that make the test meaningless.
_e2e_die() { _e2e_log "error: $*"; exit 2; }

# Set-up functions must run in the test's own shell, or their variables and
# background processes would be lost with the subshell.
_e2e_need_main_shell() {
    if [[ "${BASHPID}" != "${E2E_MAIN_PID:-$$}" ]]; then
        _e2e_die "$1 must be called directly, not inside \$(...) or a pipeline"
    fi
}

# Current time in microseconds (bash 5 $EPOCHREALTIME, no fork).
_e2e_now_us() { local t=${EPOCHREALTIME}; printf '%s' "${t/[.,]/}"; }

# Seconds as given by a caller ("10", "0.5", "2.25") to microseconds.
_e2e_secs_to_us() {
    local s=$1 int frac
    [[ "$s" =~ ^([0-9]*)(\.([0-9]*))?$ ]] || { _e2e_log "bad timeout '$s'"; printf '0'; return 1; }
    int=${BASH_REMATCH[1]:-0}
    frac=${BASH_REMATCH[3]:-}
    frac=${frac}000000
    frac=${frac:0:6}
    printf '%s' $(( 10#$int * 1000000 + 10#$frac ))
}

# True while PID runs (a zombie that has not been reaped counts as gone).
_e2e_alive() {
    local pid=$1 stat
    [[ -n "$pid" && -e /proc/$pid ]] || return 1
    stat=$(ps -o stat= -p "$pid" 2>/dev/null) || return 1
    [[ -n "$stat" && "$stat" != Z* ]]
}

# All descendants of PID, deepest last, so a whole tree can be stopped.
_e2e_descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        printf '%s\n' "$child"
        _e2e_descendants "$child"
    done
}

# Stop PID and everything it started: TERM first, KILL after ~3 s.
_e2e_kill_tree() {
    local pid=$1 p i
    local -a tree
    _e2e_alive "$pid" || { wait "$pid" 2>/dev/null || true; return 0; }
    # A pid that is no longer our child was reaped and reused: not ours.
    [[ "$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ')" == "${E2E_MAIN_PID:-$$}" ]] || return 0
    mapfile -t tree < <(printf '%s\n' "$pid"; _e2e_descendants "$pid")
    kill -TERM "${tree[@]}" 2>/dev/null || true
    for ((i = 0; i < 30; i++)); do
        local any=0
        for p in "${tree[@]}"; do _e2e_alive "$p" && any=1 && break; done
        ((any)) || break
        sleep 0.1
    done
    for p in "${tree[@]}"; do _e2e_alive "$p" && kill -KILL "$p" 2>/dev/null; done
    wait "$pid" 2>/dev/null || true
}

# Remember a background process so the EXIT trap stops it.
_e2e_register() { E2E_PIDS+=("$1"); }

# Run the clean-up once: stop every registered process, newest first, then
# remove the files made outside $E2E_TMP and $E2E_TMP itself.
_e2e_cleanup() {
    [[ "${BASHPID}" == "${E2E_MAIN_PID:-}" ]] || return 0
    ((E2E_CLEANED)) && return 0
    E2E_CLEANED=1
    local i f
    local -a kids
    {
        for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
            _e2e_kill_tree "${E2E_PIDS[i]}"
        done
        # Background jobs the test started itself with "&" are stopped too
        # (the ps listing itself is gone by then and is skipped as dead).
        mapfile -t kids < <(ps -o pid= --ppid "$E2E_MAIN_PID")
        for i in "${kids[@]}"; do _e2e_kill_tree "${i// /}"; done
    } 2>/dev/null
    for f in "${E2E_CLEAN_FILES[@]}"; do rm -f -- "$f"; done
    if [[ -n "${E2E_TMP:-}" && -d "$E2E_TMP" ]]; then
        if [[ "${E2E_KEEP:-0}" == 1 ]]; then
            _e2e_log "kept work folder: $E2E_TMP"
        else
            rm -rf -- "$E2E_TMP"
        fi
    fi
}

# EXIT trap: clean up; when the script ends without e2e_finish (set -e abort,
# stray exit), report it as a failure and print the tally as the last line.
_e2e_on_exit() {
    local rc=$1
    [[ "${BASHPID}" == "${E2E_MAIN_PID:-}" ]] || return 0
    if ((!E2E_FINISHED)); then
        if ((rc == 0)); then rc=1; fi
        _e2e_show_log_tail
        _e2e_cleanup
        E2E_FAILED=$((E2E_FAILED + 1))
        printf 'FAIL - script stopped before e2e_finish (exit %s)%s\n' "$rc" \
            "${E2E_ERR_AT:+ after failing command at $E2E_ERR_AT}"
        printf '%s passed, %s failed\n' "$E2E_PASSED" "$E2E_FAILED"
    else
        _e2e_cleanup
    fi
    exit "$rc"
}

# On a failed run the program's last output is usually the best clue.
_e2e_show_log_tail() {
    local f=${E2E_TMP:-}/pinlets.log
    if [[ -n "${E2E_TMP:-}" && -s "$f" ]]; then
        _e2e_log "last lines of $f:"
        tail -n 20 "$f" | sed 's/^/    /' >&2
    fi
}

# Regex-quote a literal title for xdotool's extended regular expressions.
_e2e_regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g'; }

# Window ids of the root's children, so nested windows never count as top-level.
_e2e_root_children() {
    xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1 }'
}

# Compare window ids written in any hex form (xdotool prints decimal).
_e2e_wid_hex() { printf '0x%x' "$(($1))"; }

# ---------------------------------------------------------------------------
# set-up
# ---------------------------------------------------------------------------

# Start a private run: temp folder, EXIT trap, and an environment in which
# nothing of the real user's session (home, desktop, D-Bus, printers) leaks in.
e2e_init() {
    _e2e_need_main_shell e2e_init
    E2E_MAIN_PID=$BASHPID
    [[ $# -ge 1 && -n "$1" ]] || _e2e_die "usage: $0 PATH-OF-PINLETS"
    PINLETS=$(realpath -- "$1") || _e2e_die "program not found: $1"
    [[ -x "$PINLETS" ]] || _e2e_die "program not executable: $PINLETS"
    export PINLETS

    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-e2e.XXXXXXXX") || _e2e_die "mktemp failed"
    export E2E_TMP
    trap '_e2e_on_exit $?' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'E2E_ERR_AT="line $LINENO: $BASH_COMMAND"' ERR

    export HOME=$E2E_TMP/home
    export XDG_RUNTIME_DIR=$E2E_TMP/run
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
    unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION
    unset KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID XAUTHORITY XMODIFIERS
    unset WAYLAND_DISPLAY DISPLAY QT_IM_MODULE GTK_IM_MODULE QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
    unset QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH
    unset LANGUAGE LC_CTYPE LC_MESSAGES LC_NUMERIC LC_TIME
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
    # A bus address that cannot connect: no session services, no D-Bus
    # autolaunch, and the tray icon takes the XEmbed route.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
    # Until e2e_start_cups runs there is no printer: never the machine's cupsd.
    export CUPS_SERVER=$E2E_TMP/cups.sock
    export E2E_PDF_DIR=$E2E_TMP/pdf
    : >"$E2E_TMP/pinlets.log"
}

# Start a private Xvfb (default 1280x1024x24, 96 dpi, no TCP) on a display
# number it picks itself, export DISPLAY, and wait until it answers.
e2e_start_display() {
    _e2e_need_main_shell e2e_start_display
    local size=${1:-1280x1024} numfile=$E2E_TMP/xvfb.display t0 deadline num=""
    [[ "$size" =~ ^[0-9]+x[0-9]+(x[0-9]+)?$ ]] || _e2e_die "bad screen size '$size'"
    [[ "$size" =~ x[0-9]+x ]] || size=${size}x24
    : >"$numfile"
    t0=$(_e2e_now_us)
    # -displayfd makes the server take the first free display number itself
    # (lock file and socket taken atomically), so parallel runs never collide.
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -dpi 96 -noreset \
        3>"$numfile" </dev/null >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    _e2e_register "$E2E_XVFB_PID"
    deadline=$((t0 + 10000000))
    while (($(_e2e_now_us) < deadline)); do
        if read -r num <"$numfile" && [[ "$num" =~ ^[0-9]+$ ]]; then break; fi
        num=""
        _e2e_alive "$E2E_XVFB_PID" || break
        sleep 0.05
    done
    [[ -n "$num" ]] || { cat "$E2E_TMP/xvfb.log" >&2 || true; _e2e_die "Xvfb did not start"; }
    export DISPLAY=:$num
    while ! xdpyinfo >/dev/null 2>&1; do
        (($(_e2e_now_us) < deadline)) || _e2e_die "Xvfb on $DISPLAY does not answer"
        sleep 0.05
    done
    E2E_DISPLAY_US=$(($(_e2e_now_us) - t0))
}

# Print the window that owns X selection NAME (e.g. _NET_SYSTEM_TRAY_S0) as
# 0x..., or fail when nobody owns it; xprop cannot show selection owners.
e2e_selection_owner() {
    local py
    py=$(command -v /usr/bin/python3 || command -v python3) || { _e2e_log "python3 not found"; return 2; }
    "$py" -I -S -c '
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
atom = x.XInternAtom(d, sys.argv[1].encode(), 1)
owner = x.XGetSelectionOwner(d, atom) if atom else 0
if not owner:
    sys.exit(1)
print("0x%x" % owner)
' "$1"
}

# Start trayer as the notification area (XEmbed system tray) in the bottom
# right corner and wait until it owns the _NET_SYSTEM_TRAY_S0 selection.
e2e_start_tray() {
    _e2e_need_main_shell e2e_start_tray
    [[ -n "${DISPLAY:-}" ]] || _e2e_die "e2e_start_tray needs e2e_start_display first"
    local t0 deadline
    t0=$(_e2e_now_us)
    deadline=$((t0 + 10000000))
    trayer --edge bottom --align right --widthtype pixel --width 100 \
        --height 32 --transparent false --SetDockType false \
        </dev/null >"$E2E_TMP/trayer.log" 2>&1 &
    E2E_TRAY_PID=$!
    _e2e_register "$E2E_TRAY_PID"
    until e2e_selection_owner _NET_SYSTEM_TRAY_S0 >/dev/null; do
        _e2e_alive "$E2E_TRAY_PID" || { cat "$E2E_TMP/trayer.log" >&2 || true; _e2e_die "trayer exited"; }
        (($(_e2e_now_us) < deadline)) || _e2e_die "trayer did not take the tray selection"
        sleep 0.05
    done
    E2E_TRAY_US=$(($(_e2e_now_us) - t0))
}

# Start a private cupsd on a Unix socket in $E2E_TMP with one default,
# enabled, accepting queue ($E2E_CUPS_QUEUE) whose PDFs land in $E2E_PDF_DIR,
# named TITLE-job_N.pdf.  Nothing outside $E2E_TMP is written, and no group
# membership is needed, so this works for root and for an ordinary user.
#
# Two routes print the page, both from the CUPS-PDF driver's PostScript:
#  - root, where a mount namespace can be made: the real cups-pdf backend,
#    whose settings (read only from /etc/cups) come from a private folder
#    bound over /etc/cups inside cupsd's own namespace;
#  - everywhere else (an ordinary user, no CAP_SYS_ADMIN, or
#    E2E_CUPS_NO_NAMESPACE=1): tests/e2e/pdffile_backend.sh, which writes the
#    PDF with Ghostscript, since cups-pdf refuses to run unless root.  An
#    ordinary user's cupsd runs everything as that user.
# E2E_CUPS_BACKEND says which (cups-pdf or pdffile), E2E_CUPS_ISOLATION
# whether cupsd has its own mount namespace (namespace or none).
e2e_start_cups() {
    _e2e_need_main_shell e2e_start_cups
    local c=$E2E_TMP/cups t0 deadline ppd uri run_user run_group d
    t0=$(_e2e_now_us)
    deadline=$((t0 + 20000000))
    mkdir -p "$c/etc" "$c/log" "$c/etc-cups" "$c/spool" "$c/cache" "$c/state" "$E2E_PDF_DIR"
    chmod 0755 "$c" "$E2E_PDF_DIR"
    if (($(id -u) == 0)); then
        # cupsd started by root runs filters as user lp (it never runs them
        # as root): lp must reach the spool folders and write in the temp
        # folder, which cupsd, unlike spool, cache and state, does not fix.
        run_user=lp run_group=lp
        install -d -m 1770 -g lp "$c/tmp"
        chmod 0711 "$E2E_TMP"
    else
        # Unprivileged, cupsd runs every filter and backend as this user.
        run_user=$(id -un) run_group=$(id -gn)
        install -d -m 0700 "$c/tmp"
    fi
    if [[ "${E2E_CUPS_NO_NAMESPACE:-0}" != 1 ]] && (($(id -u) == 0)) && [[ -d /etc/cups ]] &&
        [[ -x /usr/lib/cups/backend/cups-pdf ]] &&
        unshare --mount --propagation private true 2>/dev/null; then
        E2E_CUPS_BACKEND=cups-pdf E2E_CUPS_ISOLATION=namespace
    else
        E2E_CUPS_BACKEND=pdffile E2E_CUPS_ISOLATION=none
    fi
    # A private ServerBin: the machine's filters and helpers, and one backend.
    # cupsd started by root runs a backend that only root may run (mode 0700)
    # as root; filters stay with user lp.
    mkdir -p "$c/bin/backend"
    for d in filter daemon driver monitor notifier cgi-bin; do
        if [[ -e /usr/lib/cups/$d ]]; then ln -sfn "/usr/lib/cups/$d" "$c/bin/$d"; fi
    done
    if [[ "$E2E_CUPS_BACKEND" == cups-pdf ]]; then
        ln -sfn /usr/lib/cups/backend/cups-pdf "$c/bin/backend/cups-pdf"
        uri=cups-pdf:/
    else
        install -m 0700 "${BASH_SOURCE[0]%/*}/pdffile_backend.sh" "$c/bin/backend/pdffile"
        uri=pdffile:$E2E_PDF_DIR
    fi
    cat >"$c/etc/cups-files.conf" <<EOF
ServerRoot $c/etc
ServerBin $c/bin
RequestRoot $c/spool
TempDir $c/tmp
CacheDir $c/cache
StateDir $c/state
AccessLog $c/log/access_log
ErrorLog $c/log/error_log
PageLog $c/log/page_log
Printcap $c/printcap
SystemGroup root
User $run_user
Group $run_group
FileDevice No
EOF
    cat >"$c/etc/cupsd.conf" <<EOF
Listen $E2E_TMP/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
LogLevel info
IdleExitTimeout 0
ErrorPolicy abort-job
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    local -a launch=()
    if [[ "$E2E_CUPS_BACKEND" == cups-pdf ]]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        launch=(unshare --mount --propagation private -- /bin/sh -c \
            'mount --bind "$0" /etc/cups && exec "$@"' "$c/etc-cups")
        # Out is for known users (root included), AnonDirName for the others;
        # both point at $E2E_PDF_DIR.  Label 2 adds the job id so jobs with the
        # same title never overwrite each other, TitlePref 1 takes the job's
        # title rather than the PostScript one (which cups-pdf garbles), Cut -1
        # keeps extensions such as ".txt" in the title.
        cat >"$c/etc-cups/cups-pdf.conf" <<EOF
Out $E2E_PDF_DIR
AnonDirName $E2E_PDF_DIR
Spool $c/pdf-spool
Log $c/log
LogType 3
Label 2
TitlePref 1
Cut -1
Grp root
UserUMask 0022
AnonUMask 0022
DecodeHexStrings 1
EOF
    fi
    "${launch[@]}" cupsd -f -c "$c/etc/cupsd.conf" -s "$c/etc/cups-files.conf" \
        </dev/null >"$c/log/cupsd.out" 2>&1 &
    E2E_CUPS_PID=$!
    _e2e_register "$E2E_CUPS_PID"
    export CUPS_SERVER=$E2E_TMP/cups.sock
    until [[ -S "$CUPS_SERVER" ]] && lpstat -r 2>/dev/null | grep -q 'is running'; do
        _e2e_alive "$E2E_CUPS_PID" || { cat "$c/log/cupsd.out" "$c/log/error_log" >&2 2>/dev/null || true; _e2e_die "cupsd exited"; }
        (($(_e2e_now_us) < deadline)) || _e2e_die "cupsd did not come up"
        sleep 0.05
    done
    ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
    if [[ -r "$ppd" ]]; then
        lpadmin -p "$E2E_CUPS_QUEUE" -v "$uri" -P "$ppd" -E >>"$c/log/lpadmin.out" 2>&1 ||
            _e2e_die "lpadmin could not create $E2E_CUPS_QUEUE"
    else
        ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ { print $1; exit }')
        [[ -n "$ppd" ]] || _e2e_die "no CUPS-PDF driver (printer-driver-cups-pdf missing?)"
        lpadmin -p "$E2E_CUPS_QUEUE" -v "$uri" -m "$ppd" -E >>"$c/log/lpadmin.out" 2>&1 ||
            _e2e_die "lpadmin could not create $E2E_CUPS_QUEUE"
    fi
    # The queue takes PostScript; pdftocairo makes it from the job's PDF with
    # the fonts as real text, so pdftotext can read the printed PDF (the
    # default Ghostscript route turns text into unreadable Type 3 glyphs).
    lpadmin -p "$E2E_CUPS_QUEUE" -o pdftops-renderer-default=pdftocairo >>"$c/log/lpadmin.out" 2>&1 ||
        _e2e_die "lpadmin could not set the PostScript renderer"
    lpadmin -d "$E2E_CUPS_QUEUE" >>"$c/log/lpadmin.out" 2>&1 || _e2e_die "lpadmin -d failed"
    lpstat -a "$E2E_CUPS_QUEUE" 2>/dev/null | grep -q 'accepting requests' ||
        _e2e_die "$E2E_CUPS_QUEUE does not accept jobs"
    lpstat -p "$E2E_CUPS_QUEUE" 2>/dev/null | grep -q 'enabled' ||
        _e2e_die "$E2E_CUPS_QUEUE is not enabled"
    E2E_CUPS_US=$(($(_e2e_now_us) - t0))
}

# Stop the private cupsd (to test "no printer"); CUPS_SERVER stays pointed at
# its dead socket so nothing falls back to the machine's own cupsd.
e2e_stop_cups() {
    _e2e_need_main_shell e2e_stop_cups
    [[ -n "$E2E_CUPS_PID" ]] || return 0
    _e2e_kill_tree "$E2E_CUPS_PID" 2>/dev/null
    E2E_CUPS_PID=""
    rm -f -- "$E2E_TMP/cups.sock"
}

# Print the PDF files printed so far, oldest first, one path per line.
e2e_pdfs() {
    [[ -d "$E2E_PDF_DIR" ]] || return 0
    find "$E2E_PDF_DIR" -maxdepth 1 -type f -name '*.pdf' -printf '%T@ %p\n' | sort -n | cut -d' ' -f2-
}

# Wait (default 60 s) until at least N complete PDFs are in $E2E_PDF_DIR: no
# job left in the queue and every file readable by pdfinfo; print the paths.
e2e_wait_pdfs() {
    local want=$1 timeout=${2:-60} deadline f n ok
    local -a files
    deadline=$(($(_e2e_now_us) + $(_e2e_secs_to_us "$timeout")))
    while :; do
        mapfile -t files < <(e2e_pdfs)
        n=${#files[@]}
        ok=0
        if ((n >= want)); then
            ok=1
            if [[ -n "$E2E_CUPS_PID" ]] && [[ -n "$(lpstat -o 2>/dev/null)" ]]; then ok=0; fi
            if ((ok)); then
                for f in "${files[@]}"; do
                    pdfinfo "$f" >/dev/null 2>&1 || { ok=0; break; }
                done
            fi
        fi
        if ((ok)); then
            ((n == 0)) || printf '%s\n' "${files[@]}"
            return 0
        fi
        if (($(_e2e_now_us) >= deadline)); then
            _e2e_log "timed out waiting for $want PDF(s) in $E2E_PDF_DIR, have $n"
            [[ -z "$E2E_CUPS_PID" ]] || lpstat -W all -o >&2 2>/dev/null || true
            return 1
        fi
        sleep 0.2
    done
}

# Start a helper process in the background (registered for clean-up, output
# in $E2E_TMP/spawn-N.log); its pid is left in E2E_LAST_PID.
e2e_spawn() {
    _e2e_need_main_shell e2e_spawn
    E2E_SPAWN_COUNT=$((E2E_SPAWN_COUNT + 1))
    "$@" </dev/null >"$E2E_TMP/spawn-$E2E_SPAWN_COUNT.log" 2>&1 &
    E2E_LAST_PID=$!
    _e2e_register "$E2E_LAST_PID"
}

# Start $PINLETS in folder DIR with ARGS without waiting for any window
# (output appended to $E2E_TMP/pinlets.log); sets E2E_PID.
e2e_launch() {
    _e2e_need_main_shell e2e_launch
    local dir=$1
    shift
    [[ -d "$dir" ]] || _e2e_die "no folder $dir to start the program in"
    [[ -n "${DISPLAY:-}" ]] || _e2e_die "starting the program needs e2e_start_display first"
    printf '=== %s start: %q' "$(date +%T)" "$PINLETS" >>"$E2E_TMP/pinlets.log"
    (($# == 0)) || printf ' %q' "$@" >>"$E2E_TMP/pinlets.log"
    printf ' (in %s)\n' "$dir" >>"$E2E_TMP/pinlets.log"
    (cd -- "$dir" && exec "$PINLETS" "$@") </dev/null >>"$E2E_TMP/pinlets.log" 2>&1 &
    E2E_PID=$!
    E2E_WID=""
    _e2e_register "$E2E_PID"
}

# Start $PINLETS in folder DIR with ARGS, output appended to
# $E2E_TMP/pinlets.log; wait up to 15 s for the visible "Pinlets 2.0" window.
# Sets E2E_PID and E2E_WID and prints the window id.
e2e_start_program() {
    _e2e_need_main_shell e2e_start_program
    local deadline wid
    e2e_launch "$@"
    deadline=$(($(_e2e_now_us) + 15000000))
    while :; do
        if wid=$(e2e_window_id "Pinlets 2.0" 2>/dev/null); then
            E2E_WID=$wid
            printf '%s\n' "$wid"
            return 0
        fi
        if ! _e2e_alive "$E2E_PID"; then
            _e2e_log "program exited before showing \"Pinlets 2.0\""
            _e2e_show_log_tail
            return 1
        fi
        if (($(_e2e_now_us) >= deadline)); then
            _e2e_log "no visible \"Pinlets 2.0\" window after 15 s; shown: $(e2e_visible_titles all | tr '\n' '|')"
            _e2e_show_log_tail
            return 1
        fi
        sleep 0.1
    done
}

# ---------------------------------------------------------------------------
# windows
# ---------------------------------------------------------------------------

# Print the id (0x...) of the one visible top-level window titled exactly
# TITLE; fail when there is none or more than one.
e2e_window_id() {
    local title=$1 w name
    local -a found=() tops
    mapfile -t tops < <(_e2e_root_children)
    declare -A top=()
    for w in "${tops[@]}"; do top[$(_e2e_wid_hex "$w")]=1; done
    # xdotool matches case-insensitively, so compare the exact name after.
    for w in $(xdotool search --onlyvisible --maxdepth 1 --name "^$(_e2e_regex_quote "$title")\$" 2>/dev/null); do
        w=$(_e2e_wid_hex "$w")
        [[ -n "${top[$w]:-}" ]] || continue
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [[ "$name" == "$title" ]] && found+=("$w")
    done
    case ${#found[@]} in
        1) printf '%s\n' "${found[0]}" ;;
        0) _e2e_log "no visible window titled \"$title\""; return 1 ;;
        *) _e2e_log "${#found[@]} visible windows titled \"$title\": ${found[*]}"; return 1 ;;
    esac
}

# Wait (default 10 s) until exactly one visible window is titled TITLE and
# print its id.
e2e_wait_window() {
    e2e_wait_until "${2:-10}" e2e_window_id "$1"
}

# Print the titles of the mapped top-level windows of process PID (default
# $E2E_PID; "all" means every process), sorted, one per line; untitled
# windows (menus, tooltips) are left out.
e2e_visible_titles() {
    local who=${1:-${E2E_PID:-all}} w name pid
    local -a tops
    mapfile -t tops < <(_e2e_root_children)
    for w in "${tops[@]}"; do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        if [[ "$who" != all ]]; then
            pid=$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk -F' = ' '/=/ { print $2 }')
            [[ "$pid" == "$who" ]] || continue
        fi
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [[ -n "$name" ]] && printf '%s\n' "$name"
    done | LC_ALL=C sort
}

# Print the id of the visible window of process PID (default $E2E_PID) that
# sits embedded in the tray (its parent is not the root), i.e. the tray icon.
e2e_tray_icon_id() {
    local who=${1:-$E2E_PID} w parent root
    root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4; exit }')
    for w in $(xdotool search --onlyvisible --pid "$who" 2>/dev/null); do
        w=$(_e2e_wid_hex "$w")
        parent=$(xwininfo -tree -id "$w" 2>/dev/null | awk '/Parent window id:/ { print $4; exit }')
        [[ -n "$parent" && "$(_e2e_wid_hex "$parent")" != "$(_e2e_wid_hex "$root")" ]] || continue
        printf '%s\n' "$w"
        return 0
    done
    _e2e_log "no tray icon of pid $who"
    return 1
}

# Print "X Y W H" of window WID in root coordinates: the upper-left corner of
# its inside (xwininfo's absolute corner is outside the X border, so the
# border width is added; Qt windows have none) and the inside width, height.
e2e_geometry() {
    local out
    # xwininfo with no id waits for a click on the screen: never let it.
    [[ -n "${1:-}" ]] || { _e2e_log "e2e_geometry: no window id"; return 1; }
    out=$(xwininfo -id "$1" 2>/dev/null) || { _e2e_log "no window $1"; return 1; }
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
         /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } /^ *Border width:/ { b = $3 }
         END { if (x == "" || y == "" || w == "" || h == "") exit 1; print x + b, y + b, w, h }' <<<"$out"
}

# ---------------------------------------------------------------------------
# input
# ---------------------------------------------------------------------------

# Move the pointer and wait until the server has it there; xdotool's --sync
# would hang if the pointer is already at that spot, so that case is skipped.
_e2e_pointer_to() {
    local x=$1 y=$2 loc
    loc=$(xdotool getmouselocation --shell 2>/dev/null) || return 1
    if grep -qx "X=$x" <<<"$loc" && grep -qx "Y=$y" <<<"$loc"; then return 0; fi
    timeout 5 xdotool mousemove --sync "$x" "$y"
}

# Left-click at root coordinates X Y.
e2e_click() {
    _e2e_pointer_to "$1" "$2" && xdotool click 1
}

# Left-click at RELX RELY inside window WID (relative to its upper-left corner).
e2e_click_window() {
    local g x y
    g=$(e2e_geometry "$1") || return 1
    read -r x y _ _ <<<"$g"
    e2e_click $((x + $2)) $((y + $3))
}

# Type TEXT into whatever has keyboard focus (no window manager: focus is
# where the program put it, or the window under the pointer).
e2e_type() {
    xdotool type --delay 20 -- "$*"
}

# Press key combinations in order, e.g. e2e_key ctrl+s Escape.
e2e_key() {
    xdotool key --delay 50 -- "$@"
}

# ---------------------------------------------------------------------------
# pictures
# ---------------------------------------------------------------------------

# Save the whole screen to FILE (format from the extension; use .png).
e2e_screenshot() {
    import -window root "$1"
}

# Print "R G B" (decimal 0-255) of pixel X Y of picture FILE.
e2e_pixel() {
    local file=$1 x=$2 y=$3 rgb
    [[ "$x" =~ ^[0-9]+$ && "$y" =~ ^[0-9]+$ ]] || { _e2e_log "bad pixel position $x $y"; return 1; }
    rgb=$(convert "$file" -crop "1x1+$x+$y" +repage -depth 8 rgb:- 2>/dev/null | od -An -tu1 -v) || return 1
    read -r -a rgb <<<"$rgb"
    [[ ${#rgb[@]} -eq 3 ]] || { _e2e_log "pixel $x $y is outside $file"; return 1; }
    printf '%s %s %s\n' "${rgb[@]}"
}

# ---------------------------------------------------------------------------
# waiting
# ---------------------------------------------------------------------------

# Wait (default 10 s) for process PID to end; returns its exit status when it
# is a child of this shell, 0 for other processes, 124 on timeout.
e2e_wait_gone() {
    local pid=$1 timeout=${2:-10} deadline p mine=0 rc=0
    deadline=$(($(_e2e_now_us) + $(_e2e_secs_to_us "$timeout")))
    while _e2e_alive "$pid"; do
        if (($(_e2e_now_us) >= deadline)); then
            _e2e_log "process $pid still running after ${timeout}s"
            return 124
        fi
        sleep 0.1
    done
    for p in "${E2E_PIDS[@]}"; do [[ "$p" == "$pid" ]] && mine=1; done
    if ((mine)); then wait "$pid" 2>/dev/null || rc=$?; fi
    return "$rc"
}

# Run CMD... every 0.1 s until it succeeds or TIMEOUT seconds pass; prints
# the successful run's output.  CMD runs in a subshell (no side effects).
e2e_wait_until() {
    local timeout=$1 deadline out
    shift
    deadline=$(($(_e2e_now_us) + $(_e2e_secs_to_us "$timeout")))
    while :; do
        if out=$("$@" 2>/dev/null); then
            [[ -z "$out" ]] || printf '%s\n' "$out"
            return 0
        fi
        (($(_e2e_now_us) < deadline)) || break
        sleep 0.1
    done
    _e2e_log "timed out after ${timeout}s waiting for: $*"
    return 1
}

# ---------------------------------------------------------------------------
# checks
# ---------------------------------------------------------------------------

# Count and print a passed check.
_e2e_pass() { E2E_PASSED=$((E2E_PASSED + 1)); printf 'ok - %s\n' "$1"; }

# Count and print a failed check with its details (indented lines).
_e2e_fail() {
    E2E_FAILED=$((E2E_FAILED + 1))
    printf 'FAIL - %s\n' "$1"
    shift
    local line
    for line in "$@"; do printf '%s\n' "$line" | sed 's/^/    /'; done
}

# Pass when CMD... exits 0; on failure show its exit status and output.
check() {
    local name=$1 out rc=0
    shift
    out=$(mktemp "$E2E_TMP/check.XXXXXX")
    "$@" >"$out" 2>&1 || rc=$?
    if ((rc == 0)); then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: command succeeds: $*" "actual:   exit status $rc" \
            "$(head -c 2000 "$out")"
    fi
    rm -f -- "$out"
    return 0
}

# Pass when CMD... fails (exits non-zero); on failure show its output.
check_fails() {
    local name=$1 out rc=0
    shift
    out=$(mktemp "$E2E_TMP/check.XXXXXX")
    "$@" >"$out" 2>&1 || rc=$?
    if ((rc != 0)); then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: command fails: $*" "actual:   exit status 0" \
            "$(head -c 2000 "$out")"
    fi
    rm -f -- "$out"
    return 0
}

# Like check, but stop the script when it fails (for preconditions).
require() {
    local before=$E2E_FAILED
    check "$@"
    ((E2E_FAILED == before)) || exit 1
}

# Pass when ACTUAL equals EXPECTED exactly; on failure show both.
check_eq() {
    local name=$1 expected=$2 actual=$3
    if [[ "$expected" == "$actual" ]]; then
        _e2e_pass "$name"
    elif [[ "$expected$actual" == *$'\n'* ]]; then
        _e2e_fail "$name" "expected:" "$(printf '%s\n' "$expected" | sed 's/^/| /')" \
            "actual:" "$(printf '%s\n' "$actual" | sed 's/^/| /')"
    else
        _e2e_fail "$name" "expected: '$expected'" "actual:   '$actual'"
    fi
    return 0
}

# Pass when FILE holds exactly the bytes of printf '%b' EXPECTED (so "\n",
# "\t", "\0", "\x41", "\0101" work); on failure show both as od -c dumps.
check_file_bytes() {
    local name=$1 file=$2 expected=$3 want
    want=$(mktemp "$E2E_TMP/want.XXXXXX")
    printf '%b' "$expected" >"$want"
    if [[ ! -f "$file" ]]; then
        _e2e_fail "$name" "expected: file $file with:" "$(od -An -c "$want")" "actual:   no such file"
    elif cmp -s -- "$want" "$file"; then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected ($(stat -c %s "$want") bytes):" "$(od -An -c -v "$want" | head -n 40)" \
            "actual ($(stat -c %s "$file") bytes):" "$(od -An -c -v "$file" | head -n 40)"
    fi
    rm -f -- "$want"
    return 0
}

# Pass when FILE does not exist.
check_missing() {
    local name=$1 file=$2
    if [[ ! -e "$file" && ! -L "$file" ]]; then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: no $file" "actual:   it exists ($(stat -c '%F, %s bytes' -- "$file"))"
    fi
    return 0
}

# Stop everything, then print "N passed, N failed" as the very last line;
# exit 1 when a check failed or none ran at all.
e2e_finish() {
    local rc=0
    if ((E2E_FAILED > 0)); then rc=1; fi
    if ((E2E_PASSED + E2E_FAILED == 0)); then
        _e2e_log "no check ran"
        rc=1
    fi
    ((rc == 0)) || _e2e_show_log_tail
    E2E_FINISHED=1
    _e2e_cleanup
    printf '%s passed, %s failed\n' "$E2E_PASSED" "$E2E_FAILED"
    exit "$rc"
}
