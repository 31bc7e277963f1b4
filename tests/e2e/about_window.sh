#!/usr/bin/env bash
# Help > About This Software shows the About window at its fixed place: the name in blue, a
# second line and the maker's lines in dark red on the pad colour, the push-pin, and OK with
# the keyboard. Asking again while it is open brings the same window to the front; OK closes
# it, and the next one stands at the fixed place again, wherever the last one was moved.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
e2e_start_program "$notes" >/dev/null

# At 96 DPI a pixel is 15 twips: the inner area (4245, 3735), 3555 x 2910.
design_place="283 249 237 194"

open_about() {
    focus_main
    e2e_key alt+h a
}
about_windows() { e2e_visible_titles | grep -c '^About This Software$' || true; }

# How many pixels of the rectangle X Y W H of the About window are mostly red or mostly blue
# (text is smoothed at its edges, so a tint counts, not one exact colour), or exactly COLOUR.
count_pixels() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 kind=$6 test
    case $kind in
        red) test='r - g > 0.2 && r - b > 0.2' ;;
        blue) test='b - r > 0.3 && b - g > 0.3' ;;
        pad) test='abs(r - 1) < 0.01 && abs(g - 1) < 0.01 && abs(b - 192/255) < 0.01' ;;
    esac
    convert "$shot" -crop "${w}x${h}+$((ax + x))+$((ay + y))" +repage -fx "$test ? 1 : 0" \
        -format '%[fx:int(mean * w * h + 0.5)]' info:
}

notes_before=$(e2e_visible_titles | grep '^Pinlet Note' || true)
open_about
about=$(e2e_wait_window "About This Software" 5) || about=""
require "Help > About This Software opens the About window" test -n "$about"
check_eq "its inner area stands at its fixed place" "$design_place" "$(e2e_geometry "$about")"
check_eq "it takes the keyboard" "$((about))" "$(xdotool getwindowfocus)"

sleep 0.3
shot=$E2E_TMP/about.png
e2e_screenshot "$shot"
read -r ax ay _ _ <<<"$(e2e_geometry "$about")"
check_eq "the window is in the pad colour" "255 255 192" "$(e2e_pixel "$shot" $((ax + 4)) $((ay + 4)))"
blue=$(count_pixels "$shot" 8 32 169 33 blue)
check "the name is written in blue ($blue pixels)" test "$blue" -gt 40
red=$(count_pixels "$shot" 48 56 153 25 red)
check "the second line is dark red ($red pixels)" test "$red" -gt 10
red=$(count_pixels "$shot" 8 96 217 73 red)
check "the maker's lines are dark red ($red pixels)" test "$red" -gt 40
pad=$(count_pixels "$shot" 88 0 32 32 pad)
check "the push-pin stands at the top ($((32 * 32 - pad)) of its pixels drawn)" test $((32 * 32 - pad)) -gt 50
check_eq "the notes are left alone" "$notes_before" "$(e2e_visible_titles | grep '^Pinlet Note' || true)"

# OK holds the keyboard: Enter closes the window.
e2e_key Return
check "Enter presses OK and closes the window" e2e_wait_until 5 window_gone "$about"

# About twice: one window, brought to the front again.
open_about
about=$(e2e_wait_window "About This Software" 5) || about=""
require "About opens again" test -n "$about"
open_about
sleep 0.5
check_eq "asking again leaves one About window" 1 "$(about_windows)"
check_eq "the same window" "$about" "$(e2e_window_id "About This Software" 2>/dev/null || true)"
check_eq "in front, with the keyboard" "$((about))" "$(xdotool getwindowfocus)"

# The control window goes on working while About is open: Help opens beside it.
focus_main
read -r cx cy _ ch <<<"$(e2e_geometry "$E2E_WID")"
e2e_click $((cx + (120 + 1335 / 2) / 15)) $((cy + ch - 2655 / 15 + (2160 + 375 / 2) / 15))
check "Help works while About is open" e2e_wait_window "Pinlets Help - Contents" 5
check_eq "About is still open" 1 "$(about_windows)"

# Moved elsewhere and closed with a click on OK, the next one starts at the fixed place.
xdotool windowmove "$about" 40 40
at_40_40() { [[ "$(e2e_geometry "$about" | cut -d' ' -f1-2)" == "40 40" ]]; }
e2e_wait_until 5 at_40_40 >/dev/null || true
read -r ax ay aw ah <<<"$(e2e_geometry "$about")"
check_eq "the window was moved" "40 40" "$ax $ay"
e2e_click $((ax + (1320 + 975 / 2) / 15)) $((ay + (2520 + 375 / 2) / 15))
check "a click on OK closes it" e2e_wait_until 5 window_gone "$about"
check_eq "no About window is left" 0 "$(about_windows)"
open_about
again=$(e2e_wait_window "About This Software" 5) || again=""
require "About opens once more" test -n "$again"
check_eq "the new window stands at the fixed place again" "$design_place" "$(e2e_geometry "$again")"
check "the program runs on" _e2e_alive "$E2E_PID"
e2e_finish
