#!/usr/bin/env bash
# kill -9 at varied moments while a note is typed into and Save All writes ten notes of about
# 1 MB: every note file is always either its old or its new content exactly, never torn; the
# next start leaves no temporary file behind and removes nothing else. Arguments: PROGRAM
# FIRST COUNT (the iterations FIRST..FIRST+COUNT-1; each iteration number picks the note typed
# into, the kill moment and whether the kill comes during typing, during Save All, or the
# moment a temporary file appears).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/pinlets_ui.sh"
source "$here/faults/fault_checks.sh"
e2e_init "$1"
first=${2:?first iteration}
count=${3:?number of iterations}
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
was=$E2E_TMP/was
mkdir -p "$notes" "$was"
for ((k = 1; k <= 10; k++)); do
    python3 -c '
import sys
k = int(sys.argv[1])
line = ("note %d line " % k).ljust(62, "x")
sys.stdout.buffer.write("".join(line + "%06d\r\n" % i for i in range(1, 14709)).encode())' "$k" >"$notes/Note$k.TXT"
    cp "$notes/Note$k.TXT" "$was/Note$k.TXT"
done
require "the notes are about 1 MB each" test "$(stat -c %s "$notes/Note1.TXT")" -eq 1029560
# Files that only look like the program's own: none may ever be removed. The last one is a
# leftover of the program's own, which the first start removes.
others=(Note1.TXT.bak Note1.TXT.IoWoYs .Note1.TXT.keep notes.txt .Note2.TXT.pinlets-save-x1)
for f in "${others[@]}"; do printf 'not a note: %s\n' "$f" >"$notes/$f"; done
printf 'left over\r\n' >"$notes/.Note2.TXT.pinlets-save-Ab3xY9"

leftovers() { find "$notes" -maxdepth 1 -name '.*.pinlets-save-??????' -printf '%f\n'; }

# Passes when FILE holds exactly the bytes of A or of B.
check_one_of() {
    local name=$1 file=$2 a=$3 b=$4
    if cmp -s -- "$file" "$a" || cmp -s -- "$file" "$b"; then
        _e2e_pass "$name"
    else
        _e2e_fail "$name" "expected: the old ($(stat -c %s -- "$a") bytes) or the new ($(stat -c %s -- "$b") bytes) content" \
            "actual:   $(stat -c '%F, %s bytes' -- "$file" 2>&1)"
    fi
}

# Every note file is its content before the last kill or the one the last edit would give.
check_notes_whole() {
    local when=$1 k torn=0
    for ((k = 1; k <= 10; k++)); do
        if ! cmp -s "$notes/Note$k.TXT" "$was/Note$k.TXT" && ! cmp -s "$notes/Note$k.TXT" "$was/Note$k.new"; then
            torn=1
        fi
    done
    if ((torn)); then
        for ((k = 1; k <= 10; k++)); do
            check_one_of "$when: Note$k.TXT is whole" "$notes/Note$k.TXT" "$was/Note$k.TXT" "$was/Note$k.new"
        done
    else
        _e2e_pass "$when: all ten note files are whole"
    fi
}

# One save without a kill measures how long typing and Save All take here, so the kills
# below spread over that time whatever the machine's speed.
e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 10" 20 >/dev/null
t0=$(_e2e_now_us)
click_into_note 10
e2e_type " w0"
t1=$(_e2e_now_us)
click_button cmdSavall
require "Save All closes the notes" wait_no_notes
t2=$(_e2e_now_us)
{ head -c -2 "$was/Note10.TXT"; printf ' w0\r\n'; } >"$was/Note10.new"
check_same_bytes "Save All saved the edit" "$was/Note10.new" "$notes/Note10.TXT"
kill -KILL "$E2E_PID"
e2e_wait_gone "$E2E_PID" 10 || true
typing_us=$((t1 - t0))
saving_us=$((t2 - t1))
printf '# typing took %d ms, Save All %d ms\n' $((typing_us / 1000)) $((saving_us / 1000))

# Prints FRACTION/10 of US microseconds as seconds, for sleep.
seconds() { local us=$(($2 * $1 / 10)); printf '%d.%06d' $((us / 1000000)) $((us % 1000000)); }

before=0 mid_write=0 after=0
for ((i = first; i < first + count; i++)); do
    e2e_start_program "$notes" >/dev/null
    e2e_wait_window "Pinlet Note 10" 20 >/dev/null
    check_notes_whole "start $i"
    check_eq "start $i: no temporary file is left" "" "$(leftovers)"
    missing=()
    for f in "${others[@]}"; do [[ -f "$notes/$f" ]] || missing+=("$f"); done
    check_eq "start $i: no other file was removed" "" "${missing[*]}"

    k=$((i % 10 + 1))
    for ((n = 1; n <= 10; n++)); do
        cp "$notes/Note$n.TXT" "$was/Note$n.TXT"
        cp "$notes/Note$n.TXT" "$was/Note$n.new"
    done
    { head -c -2 "$was/Note$k.TXT"; printf ' w%d\r\n' "$i"; } >"$was/Note$k.new"
    typist=""
    case $((i % 3)) in
        0)
            # During Save All: the typing is done, the kill comes within the time a save took.
            click_into_note "$k"
            e2e_type " w$i"
            delay=$(seconds $((i * 37 % 11)) "$saving_us")
            click_button cmdSavall ;;
        1)
            # During typing and the Save All that follows it.
            delay=$(seconds $((i * 53 % 11)) $((typing_us + saving_us)))
            (click_into_note "$k" && e2e_type " w$i" && click_button cmdSavall) >/dev/null 2>&1 &
            typist=$! ;;
        2)
            # While a temporary file is written: a watcher kills the moment one appears.
            click_into_note "$k"
            e2e_type " w$i"
            delay=0
            rm -f "$E2E_TMP/watching"
            python3 -c '
import os, re, signal, sys, time
folder, pid, ready = sys.argv[1], int(sys.argv[2]), sys.argv[3]
temporary = re.compile(r"^\..+\.pinlets-save-.{6}$")
end = time.monotonic() + 5
open(ready, "w").close()
while time.monotonic() < end:
    if any(temporary.match(name) for name in os.listdir(folder)):
        os.kill(pid, signal.SIGKILL)
        break' "$notes" "$E2E_PID" "$E2E_TMP/watching" &
            typist=$!
            e2e_wait_until 5 test -e "$E2E_TMP/watching"
            click_button cmdSavall ;;
    esac
    [[ -z "$typist" || $((i % 3)) != 2 ]] || wait "$typist" 2>/dev/null || true
    sleep "$delay"
    kill -KILL "$E2E_PID" 2>/dev/null || true
    e2e_wait_gone "$E2E_PID" 10 || true
    [[ -z "$typist" ]] || wait "$typist" 2>/dev/null || true
    if [[ -n "$(leftovers)" ]]; then
        mid_write=$((mid_write + 1))
    elif cmp -s "$notes/Note$k.TXT" "$was/Note$k.new"; then
        after=$((after + 1))
    else
        before=$((before + 1))
    fi
    if ((i % 3 == 2)); then moment="when a temporary file appeared"; else moment="after ${delay}s"; fi
    check_notes_whole "kill $i $moment"
done
printf '# of %d kills, %d came before the edited note was saved, %d while a temporary file was written, %d after\n' \
    "$count" "$before" "$mid_write" "$after"

e2e_start_program "$notes" >/dev/null
e2e_wait_window "Pinlet Note 10" 20 >/dev/null
check_notes_whole "last start"
check_eq "last start: no temporary file is left" "" "$(leftovers)"
check_eq "every other file is still there" "$(printf '%s\n' "${others[@]}" | LC_ALL=C sort)" \
    "$(folder_entries "$notes" | grep -v -x -E 'Note([1-9]|10)\.TXT' || true)"
e2e_finish
