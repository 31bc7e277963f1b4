#!/usr/bin/env bash
# A notes folder with something odd in it (a FIFO, links to devices, a device node, a huge
# file, an unreadable file, a file writable only through a group, a folder name that is not
# UTF-8): the program starts, New passes over the odd slot, Save All and Exit save the edits
# without a message and leave the odd thing exactly as it was. One row of
# faults/odd_files.table per run (arguments: PROGRAM ROW BOX-PROBE-LIBRARY).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
row=${2:?row name}
probe=$(realpath -- "${3:?box probe library}")
read -r _ runs_as new_slot < <(grep -v '^#' "$here/faults/odd_files.table" | awk -v r="$row" '$1 == r')
[[ -n "${new_slot:-}" ]] || { echo "no row \"$row\" in odd_files.table" >&2; exit 2; }
if [[ "$runs_as" == unprivileged ]]; then
    if [[ $EUID -eq 0 ]]; then runs_as=nobody; else runs_as=me; fi
fi
if [[ "$runs_as" != me && $EUID -ne 0 ]]; then
    echo "skip: this row needs root to set up"
    exit 77
fi
# As root a faulty save could replace the system's /dev/null through the link; in a mount
# namespace of this script's own the devices are mount points, which no rename can replace.
if [[ $row == device_links && $EUID -eq 0 && -z "${FAULTS_OWN_MOUNTS:-}" ]] &&
    unshare --mount --propagation private true 2>/dev/null; then
    FAULTS_OWN_MOUNTS=1 exec unshare --mount --propagation private bash -c \
        'mount --bind /dev/null /dev/null && mount --bind /dev/zero /dev/zero && exec bash "$@"' bash "$0" "$@"
fi

source "$here/harness.sh"
source "$here/pinlets_ui.sh"
source "$here/faults/fault_checks.sh"
e2e_init "$1"
e2e_start_display 1280x1024

case $row in
    non_utf8_folder) notes=$E2E_TMP/caf$'\xe9' ;;
    *) notes=$E2E_TMP/notes ;;
esac
mkdir "$notes"
printf 'first\r\n' >"$notes/Note1.TXT"
printf 'second\r\n' >"$notes/Note2.TXT"
odd=()
wrapper=(env)
case $row in
    fifo)
        mkfifo "$notes/Note3.TXT"
        odd=(Note3.TXT) ;;
    device_links)
        ln -s /dev/null "$notes/Note3.TXT"
        ln -s /dev/zero "$notes/Note4.TXT"
        odd=(Note3.TXT Note4.TXT) ;;
    device_node)
        mknod "$notes/Note3.TXT" c 1 3
        odd=(Note3.TXT) ;;
    sparse_17mib)
        truncate -s 17M "$notes/Note3.TXT"
        odd=(Note3.TXT) ;;
    write_only)
        printf 'hidden\r\n' >"$notes/Note3.TXT"
        [[ "$runs_as" != nobody ]] || chown -R nobody:nogroup "$notes"
        chmod 0200 "$notes/Note3.TXT"
        odd=(Note3.TXT) ;;
    group_writable)
        # Only the group "users" may write the folder and note 1, and nobody is in it only as
        # a supplementary group.
        chown root:users "$notes" "$notes/Note1.TXT" "$notes/Note2.TXT"
        chmod 0775 "$notes"
        chmod 0664 "$notes/Note1.TXT" "$notes/Note2.TXT" ;;
esac
case $runs_as in
    nobody) wrapper=(setpriv --reuid=nobody --regid=nogroup --clear-groups env) ;;
    nobody+users) wrapper=(setpriv --reuid=nobody --regid=nogroup --groups=users env) ;;
esac
record_boxes
if [[ "$runs_as" == nobody* ]]; then
    # The program, running as nobody, must reach its folder, write the box record and have a
    # home and runtime folder of its own.
    chmod 0711 "$E2E_TMP"
    chmod 0666 "$BOX_LOG"
    chown nobody:nogroup "$HOME" "$XDG_RUNTIME_DIR"
fi

# What must hold of the odd thing after a save: it is exactly what it was.
odd_left_alone() {
    local when=$1
    case $row in
        fifo)
            check "$when: Note3.TXT and Note4.TXT are still FIFOs" test -p "$notes/Note3.TXT" -a -p "$notes/Note4.TXT" ;;
        device_links)
            check_eq "$when: Note3.TXT still links to /dev/null" /dev/null "$(readlink "$notes/Note3.TXT")"
            check_eq "$when: Note4.TXT still links to /dev/zero" /dev/zero "$(readlink "$notes/Note4.TXT")"
            check_eq "$when: /dev/null and /dev/zero are still the devices" "1,3 1,5" \
                "$(stat -c '%t,%T' /dev/null /dev/zero | tr '\n' ' ' | sed 's/ $//')" ;;
        device_node)
            check_eq "$when: Note3.TXT is still the device node" "character special file 1,3" \
                "$(stat -c '%F %t,%T' "$notes/Note3.TXT")" ;;
        sparse_17mib)
            check_eq "$when: Note3.TXT still has its 17 MiB" 17825792 "$(stat -c %s "$notes/Note3.TXT")"
            check "$when: and holds only zeros" cmp -s -n 17825792 "$notes/Note3.TXT" /dev/zero ;;
        write_only)
            check_eq "$when: Note3.TXT stays write-only" 200 "$(stat -c %a "$notes/Note3.TXT")"
            # Its owner may read it only after giving it the read bit back for a moment.
            if [[ $EUID -eq 0 ]]; then
                cp "$notes/Note3.TXT" "$E2E_TMP/note3.seen"
            else
                chmod 0600 "$notes/Note3.TXT"
                cp "$notes/Note3.TXT" "$E2E_TMP/note3.seen"
                chmod 0200 "$notes/Note3.TXT"
            fi
            check_file_bytes "$when: the write-only Note3.TXT is untouched" "$E2E_TMP/note3.seen" 'hidden\r\n' ;;
        group_writable)
            check_eq "$when: Note1.TXT keeps its mode" 664 "$(stat -c %a "$notes/Note1.TXT")" ;;
        non_utf8_folder)
            check "$when: the folder keeps its name" test -d "$E2E_TMP/caf"$'\xe9' ;;
    esac
}

entries() { printf '%s\n' Note1.TXT Note2.TXT "Note$new_slot.TXT" "${odd[@]}" "$@" | LC_ALL=C sort; }

require "the program starts" start_program_through "$notes" "${wrapper[@]}" LD_PRELOAD="$probe" PINLETS_BOX_LOG="$BOX_LOG"
e2e_wait_window "Pinlet Note 2" >/dev/null
check_eq "the notes are shown, the odd slot is not" "Pinlet Note 1 Pinlet Note 2" "$(shown_notes)"
if [[ $row == fifo ]]; then
    mkfifo "$notes/Note4.TXT"
    odd+=(Note4.TXT)
fi
click_into_note 1
e2e_type " one"
click_button cmdNew
check "New opens note $new_slot" e2e_wait_window "Pinlet Note $new_slot" 5
e2e_type "new"
click_button cmdSavall
check_no_box "Save All says nothing"
check "Save All closes every note" wait_no_notes
check_file_bytes "Note1.TXT holds the edit" "$notes/Note1.TXT" 'first one\r\n'
check_file_bytes "Note2.TXT is as it was" "$notes/Note2.TXT" 'second\r\n'
check_file_bytes "the new note is saved" "$notes/Note$new_slot.TXT" 'new\r\n'
odd_left_alone "after Save All"
check_eq "nothing else is in the folder after Save All" "$(entries)" "$(folder_entries "$notes")"

click_button cmdRestore
e2e_wait_window "Pinlet Note $new_slot" >/dev/null
check_eq "Restore shows the notes, not the odd slot" "Pinlet Note 1 Pinlet Note 2 Pinlet Note $new_slot" "$(shown_notes)"
click_button cmdExit
check_box_says "Exit asks first" "Do you want to save all open pinlets ?" alt+y
check_no_box "Exit saves without a message"
wait_exit
check_eq "the program ends normally" 0 "$EXIT_STATUS"
check_file_bytes "Note1.TXT still holds the edit" "$notes/Note1.TXT" 'first one\r\n'
check_file_bytes "the new note is still saved" "$notes/Note$new_slot.TXT" 'new\r\n'
check_file_bytes "the colour file is written" "$notes/Note12.TXT" '\r\n'
odd_left_alone "after Exit"
check_eq "nothing else is in the folder after Exit" "$(entries Note12.TXT)" "$(folder_entries "$notes")"
e2e_finish
