#!/usr/bin/env bash
# Start-up with saved notes 2 and 7: exactly those notes and the control window appear, each at
# its place; a note wears the pad colour and note 10 its grey frame; Delete removes one file.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\nsecond line\r\n' >"$notes/Note2.TXT"
printf 'seven\r\n' >"$notes/Note7.TXT"
e2e_start_program "$notes" >/dev/null

check_eq "only notes 2 and 7 and the control window are shown" \
    "$(printf 'Pinlet Note 2\nPinlet Note 7\nPinlets 2.0')" "$(e2e_visible_titles)"
check_eq "note 2 at its place" "1 266 202 130" "$(e2e_geometry "$(note_wid 2)")"
check_eq "note 7 at its place" "415 96 202 130" "$(e2e_geometry "$(note_wid 7)")"

# Centred by the rule: the difference in twips, halved, dropping the remainder.
read -r mx my mw mh <<<"$(e2e_geometry "$E2E_WID")"
check_eq "control window inner area is 3465 x 2655 twips wide" "231" "$mw"
check_eq "control window centred across" "$(px $(((19200 - mw * 15) / 2)))" "$mx"
check_eq "control window centred down" "$(px $(((15360 - mh * 15) / 2)))" "$my"

# No taskbar button for the notes or the control window; notes have no frame, and the
# control window cannot be resized.
check "note 2 stays off the taskbar" bash -c "xprop -id $(note_wid 2) _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"
check "the control window stays off the taskbar" bash -c "xprop -id $E2E_WID _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"
check_eq "note 2 asks for no decoration" "0x2, 0x1, 0x0, 0x0, 0x0" \
    "$(xprop -id "$(note_wid 2)" _MOTIF_WM_HINTS | sed 's/.* = //')"
check "the control window has a fixed size" bash -c \
    "xprop -id $E2E_WID WM_NORMAL_HINTS | grep -q 'minimum size: 231 by $mh' && xprop -id $E2E_WID WM_NORMAL_HINTS | grep -q 'maximum size: 231 by $mh'"

shot=$E2E_TMP/start.png
e2e_screenshot "$shot"
check_eq "note 2 is pad coloured inside" "255 255 192" "$(e2e_pixel "$shot" 150 380)"
check_eq "note 2's frame line is in the window-text colour" "0 0 0" "$(e2e_pixel "$shot" 1 330)"
check_eq "the control window wears the pad colour" "255 255 192" \
    "$(e2e_pixel "$shot" $((mx + 100)) $((my + mh - 2)))"

# A note saved while the program runs is shown by Restore, note 10 with its grey frame.
printf 'ten\r\n' >"$notes/Note10.TXT"
click_button cmdRestore
e2e_wait_window "Pinlet Note 10" >/dev/null
check_eq "note 10 at its place" "625 95 202 130" "$(e2e_geometry "$(note_wid 10)")"
shot=$E2E_TMP/restored.png
e2e_screenshot "$shot"
check_eq "note 10's frame line is grey" "128 128 128" "$(e2e_pixel "$shot" 625 160)"
check_eq "note 10's frame bottom is grey" "128 128 128" "$(e2e_pixel "$shot" 700 $((95 + 128)))"
check_eq "note 7's frame line is not grey" "0 0 0" "$(e2e_pixel "$shot" 415 160)"

# Typing into note 2 and pressing its Delete button removes its file and no other.
click_into_note 2
e2e_type " and more"
click_note_delete 2
e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Pinlet Note 2$" >/dev/null 2>&1' >/dev/null
check_missing "Delete removed Note2.TXT" "$notes/Note2.TXT"
check_file_bytes "Note7.TXT untouched" "$notes/Note7.TXT" 'seven\r\n'
check_file_bytes "Note10.TXT untouched" "$notes/Note10.TXT" 'ten\r\n'
check_eq "the other notes stay" "Pinlet Note 7 Pinlet Note 10" "$(shown_notes)"
check_eq "no question was asked" "" "$(e2e_visible_titles | grep -x 'Kestrow Software' || true)"
check "program still runs" kill -0 "$E2E_PID"
e2e_finish
