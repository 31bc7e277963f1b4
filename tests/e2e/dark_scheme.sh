#!/usr/bin/env bash
# Pinlets on a dark desktop: the GTK platform theme with the dark Adwaita theme, as a dark GNOME
# desktop has it. A screenshot after typing shows the notes' dark text and frame line on the
# pale pad, the blue buttons' solid faces with dark captions, and the menu bar in the dark
# scheme it does not colour.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
e2e_start_display 1280x1024

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'HHHH MMMM WWWW\r\n' >"$notes/Note2.TXT"
printf 'from the file\r\n' >"$notes/Note10.TXT"

e2e_start_program "$notes" >/dev/null
click_into_note 2
e2e_key Return
e2e_type "typed XXXX"
shot=$E2E_TMP/screen.png
# Typing shows once note 2's second line has dark pixels.
second_line_dark() {
    local x y
    read -r x y _ _ <<<"$(e2e_geometry "$(note_wid 2)")"
    e2e_screenshot "$shot"
    (($(count "$shot" $((x + 8)) $((y + 16 + 18)) 185 18 dark) > 30))
}
# How many pixels of the area W x H at X,Y are dark (every channel below 80) or whitish (every
# channel above 230: light text of a dark scheme; no pad colour is that blue).
count() {
    local fx
    case $6 in
        dark) fx='r<80/255&&g<80/255&&b<80/255' ;;
        whitish) fx='r>230/255&&g>230/255&&b>230/255' ;;
    esac
    convert "$1" -crop "$4x$5+$2+$3" +repage -fx "$fx" -format '%[fx:round(mean*w*h)]' info:
}
check "the typed line is dark on the pad" e2e_wait_until 10 second_line_dark

read -r x y w h <<<"$(e2e_geometry "$(note_wid 2)")"
check "note 2's two lines hold dark text" test "$(count "$shot" $((x + 8)) $((y + 16)) 185 36 dark)" -gt 80
check_eq "and no light text" 0 "$(count "$shot" $((x + 8)) $((y + 16)) 185 36 whitish)"
check_eq "the pad below the text" "255 255 192" "$(e2e_pixel "$shot" $((x + 100)) $((y + 110)))"
check_eq "note 2's frame line, left edge" "0 0 0" "$(e2e_pixel "$shot" "$x" $((y + 64)))"
check_eq "note 2's frame line, bottom edge" "0 0 0" "$(e2e_pixel "$shot" $((x + 20)) $((y + 128)))"
check_eq "note 2's frame line, right edge" "0 0 0" "$(e2e_pixel "$shot" $((x + 200)) $((y + 64)))"
read -r x y w h <<<"$(e2e_geometry "$(note_wid 10)")"
check "note 10's text from its file is dark" test "$(count "$shot" $((x + 8)) $((y + 16)) 185 18 dark)" -gt 30
check_eq "note 10's frame line is grey" "128 128 128" "$(e2e_pixel "$shot" "$x" $((y + 64)))"

read -r x y <<<"$(main_inner_origin)"
# New Pinlet at (120, 360) twips, 89 x 25 pixels: its face at the corners, its caption inside.
nx=$((x + 8)) ny=$((y + 24))
check_eq "New Pinlet's face, top left" "0 0 255" "$(e2e_pixel "$shot" $((nx + 3)) $((ny + 2)))"
check_eq "New Pinlet's face, bottom right" "0 0 255" "$(e2e_pixel "$shot" $((nx + 85)) $((ny + 22)))"
check "New Pinlet's caption is dark" test "$(count "$shot" $((nx + 3)) $((ny + 3)) 83 19 dark)" -gt 15
check_eq "the control window's pad" "255 255 192" "$(e2e_pixel "$shot" $((x + 113)) $((y + 80)))"
read -r _ wy _ _ <<<"$(e2e_geometry "$E2E_WID")"
# The menu bar, which the program leaves to the desktop, between the window's top and its pad.
menu=$(e2e_pixel "$shot" $((x + 220)) $(((wy + y) / 2)))
check "the menu bar follows the dark scheme ($menu)" awk -v c="$menu" 'BEGIN { split(c, p, " "); exit !(p[1] < 100 && p[2] < 100 && p[3] < 100) }'
e2e_finish
