# shellcheck shell=bash
# Helpers of the file-fault scripts: starting the program through a wrapper (LD_PRELOAD,
# setpriv), reading what a message box says (through the box probe library, boxprobe.cpp),
# and comparing a notes folder with what it must hold. Sourced after harness.sh and
# pinlets_ui.sh.

# Starts the program in folder DIR through the command WRAPPER... (e.g. env VAR=value, or
# setpriv ...), which ends by running the program; waits for the control window like
# e2e_start_program.
start_program_through() {
    local dir=$1 program=$PINLETS rc=0
    shift
    PINLETS=$1
    shift
    e2e_start_program "$dir" "$@" "$program" >/dev/null || rc=$?
    PINLETS=$program
    return "$rc"
}

# The message boxes the program showed, as the box probe library records them.
BOX_LOG=""
BOXES_READ=0

# Where the box probe records the boxes; call before starting the program.
record_boxes() {
    BOX_LOG=$E2E_TMP/boxes.log
    BOXES_READ=0
    : >"$BOX_LOG"
    export PINLETS_BOX_LOG=$BOX_LOG
}

# Waits for the next message box on the screen and leaves its title and text in BOX_TEXT (the
# box stays open); fails with BOX_TEXT empty when none comes within 10 s. Call it directly.
read_box() {
    BOX_TEXT=""
    e2e_wait_window "Kestrow Software" 10 >/dev/null || return 1
    e2e_wait_until 5 bash -c "(( \$(grep -c -x '=== box' '$BOX_LOG') > $BOXES_READ ))" >/dev/null || return 1
    BOXES_READ=$((BOXES_READ + 1))
    BOX_TEXT=$(awk -v n="$BOXES_READ" '/^=== box$/ { c++; next } c == n' "$BOX_LOG")
}

# Passes when the message box on the screen is titled "Kestrow Software" and has a line that
# names FILE together with REASON (e.g. "No space left on device"; "-" for any reason); then
# presses KEYS in it.
check_box_names() {
    local name=$1 file=$2 reason=$3 text
    shift 3
    read_box || true
    text=$BOX_TEXT
    [[ "$reason" != - ]] || reason=""
    if grep -F -- "$file" <<<"$text" | grep -q -F -- "$reason" && [[ "$(head -n 1 <<<"$text")" == "Kestrow Software" ]]; then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: a \"Kestrow Software\" box with a line naming $file and \"$reason\"" \
            "actual:" "$(printf '%s\n' "${text:-no message box}" | sed 's/^/| /')"
    fi
    answer_box "$@" || true
}

# Passes when the message box on the screen is titled "Kestrow Software" and says exactly
# TEXT; then presses KEYS in it.
check_box_says() {
    local name=$1 text=$2
    shift 2
    read_box || true
    check_eq "$name" "$(printf 'Kestrow Software\n%s' "$text")" "$BOX_TEXT"
    answer_box "$@" || true
}

# Passes when no message box appears within SECONDS (default 2): a save that worked says nothing.
check_no_box() {
    if e2e_window_id "Kestrow Software" >/dev/null 2>&1 ||
        e2e_wait_until "${2:-2}" e2e_window_id "Kestrow Software" >/dev/null 2>&1; then
        read_box || true
        _e2e_fail "$1" "expected: no message box" "actual:" "$(sed 's/^/| /' <<<"$BOX_TEXT")"
        answer_box Return || true
    else
        _e2e_pass "$1"
    fi
}

# The entries of folder DIR, hidden ones included, one per line, sorted; the program's own
# hidden folder .pinlets (records, lock) is left out.
folder_entries() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name .pinlets -printf '%f\n' | LC_ALL=C sort
}

# Passes when FILE holds exactly the bytes of file WANT.
check_same_bytes() {
    local name=$1 want=$2 file=$3
    if [[ -f "$file" && ! -L "$file" ]] && cmp -s -- "$want" "$file"; then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: a regular file of $(stat -c %s -- "$want") bytes equal to $want" \
            "actual:   $(stat -c '%F, %s bytes' -- "$file" 2>&1)" "$(cmp -- "$want" "$file" 2>&1 | head -n 3)"
    fi
}

# Waits for the program to end by itself and leaves its exit status in EXIT_STATUS (124 when
# it still runs after 10 s). Call it directly: only this shell can collect the status.
wait_exit() {
    EXIT_STATUS=0
    e2e_wait_gone "$E2E_PID" 10 || EXIT_STATUS=$?
}
