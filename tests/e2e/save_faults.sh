#!/usr/bin/env bash
# A save that cannot be completed is never reported as done and never costs the old file:
# one row of faults/save_faults.table per run (arguments: PROGRAM ROW FAULT-LIBRARY
# BOX-PROBE-LIBRARY). Note 1
# (20,000 bytes) and note 2 are edited; Save All must name note 1 with the real reason, keep it
# open and leave Note1.TXT as it was while note 2 is saved; Exit asks whether to exit anyway,
# again naming note 1, and after Yes the program ends normally with Note1.TXT still untouched
# and no temporary file left behind. Rows whose fault hits Note12.TXT change the colour and
# exit: the colour file must stay as it was, and the user is told why. In "swap:" rows someone replaces Note1.TXT after
# start-up by a FIFO or a link to a device, which must stay exactly that.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
row=${2:?row name}
shim=$(realpath -- "${3:?fault library}")
probe=$(realpath -- "${4:?box probe library}")
read -r _ fault reason < <(grep -v '^#' "$here/faults/save_faults.table" | awk -v r="$row" '$1 == r')
[[ -n "${fault:-}" ]] || { echo "no row \"$row\" in save_faults.table" >&2; exit 2; }

# A full disk is a real tmpfs, mounted in a mount namespace of this script's own, so the mount
# goes when the script ends, however it ends.
if [[ "$fault" == tmpfs && -z "${FAULTS_OWN_MOUNTS:-}" ]]; then
    if [[ $EUID -ne 0 ]] || ! unshare --mount --propagation private true 2>/dev/null; then
        echo "skip: mounting a small tmpfs needs root"
        exit 77
    fi
    FAULTS_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

source "$here/harness.sh"
source "$here/pinlets_ui.sh"
source "$here/faults/fault_checks.sh"
e2e_init "$1"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
want=$E2E_TMP/want
mkdir -p "$notes" "$want"
extra=()
if [[ "$fault" == tmpfs ]]; then
    mount -t tmpfs -o size=256k,mode=0755 pinlets-full "$notes"
    # The harness removes its folder at the end, which it cannot while the disk is mounted.
    trap 'rc=$?; umount -l "$notes" 2>/dev/null || true; _e2e_on_exit "$rc"' EXIT
fi
for ((i = 1; i <= 400; i++)); do printf 'line %03d of a note too long for the space left\r\n' "$i"; done >"$want/Note1.TXT"
require "note 1 is 19200 bytes" test "$(stat -c %s "$want/Note1.TXT")" -eq 19200
cp "$want/Note1.TXT" "$notes/Note1.TXT"
printf 'second\r\n' >"$notes/Note2.TXT"
if [[ "$fault" == tmpfs ]]; then
    # Fill the disk, then give back 12 KiB: room for note 2 and the colour file, not for a
    # second copy of note 1 beside the old one.
    dd if=/dev/zero of="$notes/ballast" bs=4k 2>/dev/null || true
    truncate -s -12K "$notes/ballast"
    extra=(ballast)
    preload=$probe
else
    preload=$probe:$shim
fi
record_boxes
if [[ "$fault" == *:Note12.TXT ]]; then
    # The colour file: Exit must leave it as it was when the new colour code cannot be written.
    printf 'd\r\n' >"$notes/Note12.TXT"
    require "the program starts" start_program_through "$notes" env LD_PRELOAD="$preload" PINLETS_FAULT="$fault"
    click_button cmdColor
    click_colour_option 4
    click_colour_ok
    click_into_note 2
    e2e_type " two"
    click_button cmdExit
    check_box_says "Exit asks first" "Do you want to save all open pinlets ?" alt+y
    check_box_names "Exit says the colour was not saved, and why" Note12.TXT "$reason" Return
    wait_exit
    check_eq "the program ends" 0 "$EXIT_STATUS"
    check "the fault was really made" grep -q "^faultshim: .*Note12\.TXT" "$E2E_TMP/pinlets.log"
    check_file_bytes "Note12.TXT is as it was" "$notes/Note12.TXT" 'd\r\n'
    check_same_bytes "Note1.TXT is as it was" "$want/Note1.TXT" "$notes/Note1.TXT"
    check_file_bytes "Note2.TXT holds the edit" "$notes/Note2.TXT" 'second two\r\n'
    check_eq "no temporary file is left" "$(printf '%s\n' Note1.TXT Note12.TXT Note2.TXT)" "$(folder_entries "$notes")"
    e2e_finish
fi
require "the program starts" start_program_through "$notes" env LD_PRELOAD="$preload" PINLETS_FAULT="$fault"

e2e_wait_window "Pinlet Note 2" >/dev/null
device=/dev/null
case $fault in
    swap:fifo) rm "$notes/Note1.TXT"; mkfifo "$notes/Note1.TXT" ;;
    swap:device)
        if [[ $EUID -eq 0 ]]; then
            device=$E2E_TMP/null-device
            mknod "$device" c 1 3
        fi
        ln -sfn "$device" "$notes/Note1.TXT" ;;
esac

# Note1.TXT is still what it was before the failed save.
check_note1_kept() {
    case $fault in
        swap:fifo) check "Note1.TXT is still a FIFO $1" test -p "$notes/Note1.TXT" ;;
        swap:device)
            check_eq "Note1.TXT still links to the device $1" "$device" "$(readlink "$notes/Note1.TXT")"
            check "and that is still a character device $1" test -c "$device" ;;
        *) check_same_bytes "Note1.TXT is as it was $1" "$want/Note1.TXT" "$notes/Note1.TXT" ;;
    esac
}

click_into_note 1
e2e_type " one"
click_into_note 2
e2e_type " two"
click_button cmdSavall
check_box_names "Save All names note 1 and why it was not saved" Note1.TXT "$reason" Return
check_eq "note 1 stays open, note 2 is saved and closed" "Pinlet Note 1" "$(shown_notes)"
check_note1_kept "after Save All"
check_file_bytes "Note2.TXT holds the edit" "$notes/Note2.TXT" 'second two\r\n'
check_eq "no temporary file is left after Save All" \
    "$(printf '%s\n' Note1.TXT Note2.TXT "${extra[@]}" | LC_ALL=C sort)" "$(folder_entries "$notes")"
if [[ "$fault" != tmpfs && "$fault" != swap:* ]]; then
    check "the fault was really made" grep -q "^faultshim: .*Note1\.TXT" "$E2E_TMP/pinlets.log"
fi

click_button cmdExit
check_box_says "Exit asks first" "Do you want to save all open pinlets ?" alt+y
check_box_names "Exit names note 1 and why before exiting anyway" Note1.TXT "$reason" alt+y
wait_exit
check_eq "the program ends normally after Yes to exit anyway" 0 "$EXIT_STATUS"
check_note1_kept "after Exit"
check_file_bytes "Note2.TXT still holds the edit" "$notes/Note2.TXT" 'second two\r\n'
check_file_bytes "the colour file is written" "$notes/Note12.TXT" '\r\n'
check_eq "no temporary file is left after Exit" \
    "$(printf '%s\n' Note1.TXT Note12.TXT Note2.TXT "${extra[@]}" | LC_ALL=C sort)" "$(folder_entries "$notes")"
[[ "$fault" != tmpfs ]] || umount -l "$notes"
e2e_finish
