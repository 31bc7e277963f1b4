#!/usr/bin/env bash
# Print as a person uses it: notes on the screen, a click on Print, and the page that comes out
# of a PDF printer, checked for its one page, the title and each note in its box at its place.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
e2e_init "$@"

# The page in twips, from the top left corner of the layout: box K's left and top edge.
box_left=(0 360 360 360 3000 3000 3000 5520 5640 5640 8040)
box_top=(0 480 3120 5760 480 3120 5760 480 3120 5760 480)
box_width=2295 box_height=2055
title_left=3120 title_width=4695

notes=$E2E_TMP/notes
mkdir -p "$notes"
note() { printf '%b\r\n' "$2" >"$notes/Note$1.TXT"; }
long_note="" wrapped_note=""
for i in $(seq -w 1 40); do long_note+="L$i\\r\\n"; done
for i in $(seq -w 1 30); do wrapped_note+="w$i "; done
note 1 'alpha one'
note 2 "${long_note%\\r\\n}"
note 3 'gamma three'
note 4 'delta four'
note 5 "${wrapped_note% }"
note 7 'eta seven'
note 8 'theta eight'
note 10 'kappa ten'
printf '\r\n' >"$notes/Note9.TXT"
# Theme b colours every note cyan; none of it may reach the page.
printf 'b\r\n' >"$notes/Note12.TXT"

e2e_start_display
e2e_start_tray
e2e_start_cups
e2e_start_program "$notes" >/dev/null

read -r _ _ _ win_h <<<"$(e2e_geometry "$E2E_WID")"
menu_bar=$((win_h - 2655 / 15))
# A spot of the control window that holds no control, to give it the keyboard.
control_x=$((1700 / 15)) control_y=$((menu_bar + 1200 / 15))
print_x=$(((1920 + 1335 / 2) / 15)) print_y=$((menu_bar + (1560 + 375 / 2) / 15))

note1=$(e2e_window_id "Pinlet Note 1")
read -r n1_x n1_y _ _ <<<"$(e2e_geometry "$note1")"
e2e_screenshot "$E2E_TMP/screen.png"
require "the theme is on the screen: note 1 is cyan" test \
    "$(e2e_pixel "$E2E_TMP/screen.png" $((n1_x + 2600 / 15)) $((n1_y + 1600 / 15)))" = "153 255 255"
titles_before=$(e2e_visible_titles)

# CUPS comes in with Qt's print plugin: libcupsprintersupport.so and libcups.so.2.
loads_cups() { grep -E 'libcups(printersupport)?\.so' "/proc/$1/maps"; }
no_cups() { ! loads_cups "$1"; }
# Just before the first Print: start-up is over and nothing has printed yet.
check "start-up leaves the print system alone (no libcups mapped)" no_cups "$E2E_PID"

e2e_click_window "$E2E_WID" "$print_x" "$print_y"
mapfile -t pdfs < <(e2e_wait_pdfs 1)
require "the Print button gives a PDF" test "${#pdfs[@]}" -eq 1
first=${pdfs[0]}
check "printing loads CUPS only now" loads_cups "$E2E_PID"
check_eq "the print layout never shows" "$titles_before" "$(e2e_visible_titles)"

pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
check_eq "one page" 1 "$(pages "$first")"

# Each word on the page as "xMin yMin xMax yMax word", in points from the page's top left.
words() {
    pdftotext -bbox "$1" - |
        sed -n 's|.*<word xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)">\(.*\)</word>.*|\1 \2 \3 \4 \5|p'
}

# Where dark lines cross one row (or column) of the page rendered at 144 DPI: the first point
# of each run of dark pixels, in points.
dark_runs() {
    local pgm=$1 axis=$2 at crop
    at=$(awk -v p="$3" 'BEGIN { printf "%d", p * 2 }')
    if [[ $axis == row ]]; then crop=$(identify -format '%w' "$pgm")x1+0+$at; else crop=1x$(identify -format '%h' "$pgm")+$at+0; fi
    convert "$pgm" -crop "$crop" +repage -compress none pgm:- |
        awk 'NR > 3 { for (i = 1; i <= NF; i++) { v = $i; if (v < 128 && !dark) printf "%.1f\n", n / 2; dark = v < 128; n++ } }'
}

pdftoppm -r 144 -gray -singlefile "$first" "$E2E_TMP/page"
# A row through the top row of boxes and a column through the first column, clear of text.
row=$(dark_runs "$E2E_TMP/page.pgm" row 80)
read -r origin_x <<<"$(head -n 1 <<<"$row")"
origin_x=$(awk -v x="$origin_x" 'BEGIN { print x - 360 / 20 }')
column=$(dark_runs "$E2E_TMP/page.pgm" column "$(awk -v x="$origin_x" 'BEGIN { print x + (360 + 2000) / 20 }')")
read -r origin_y <<<"$(head -n 1 <<<"$column")"
origin_y=$(awk -v y="$origin_y" 'BEGIN { print y - 480 / 20 }')
check "the layout starts at the top left corner of the page" \
    awk -v x="$origin_x" -v y="$origin_y" 'BEGIN { exit !(x >= 0 && x < 72 && y >= 0 && y < 72) }'

# The borders' places relative to the page's corner, in points, at 1440 twips to the inch.
expect_runs() {
    local origin=$1 got=$2
    shift 2
    local want="" edge
    for edge in "$@"; do want+="$edge "; done
    awk -v o="$origin" -v want="$want" -v got="$(tr '\n' ' ' <<<"$got")" 'BEGIN {
        n = split(want, w, " "); m = split(got, g, " ")
        if (n != m) { print "want " n " lines, found " m ": " got; exit 1 }
        for (i = 1; i <= n; i++) if ((g[i] - o) - w[i] / 20 > 1.2 || w[i] / 20 - (g[i] - o) > 1.2) {
            printf "line %d at %.1f pt, want %.1f\n", i, g[i] - o, w[i] / 20; bad = 1 }
        exit bad }'
}
check "boxes 1, 4, 7 and 10 stand side by side at their places" \
    expect_runs "$origin_x" "$row" 360 2640 3000 5280 5520 7800 8040 10320
check "boxes 1, 2 and 3 stand one under the other at their places" \
    expect_runs "$origin_y" "$column" 480 2520 3120 5160 5760 7800

# The words printed in box K (0 for none), in reading order, one line of text a line.
box_of_words() {
    words "$1" | awk -v ox="$origin_x" -v oy="$origin_y" -v bw="$box_width" -v bh="$box_height" \
        -v lefts="${box_left[*]}" -v tops="${box_top[*]}" -v want="$2" '
        BEGIN { split(lefts, L, " "); split(tops, T, " ") }
        { cx = ($1 + $3) / 2; cy = ($2 + $4) / 2; k = 0
          for (i = 2; i <= 11; i++) {
              l = ox + L[i] / 20; t = oy + T[i] / 20
              if (cx > l && cx < l + bw / 20 && cy > t && cy < t + bh / 20) k = i - 1 }
          if (k == want) print $2, $1, $5 }' |
        sort -n -k1,1 -k2,2 | awk '{ if (NR > 1 && $1 != y) printf "\n"; else if (NR > 1) printf " "; printf "%s", $3; y = $1 } END { if (NR) printf "\n" }'
}
check_eq "note 1 in box 1" "alpha one" "$(box_of_words "$first" 1)"
check_eq "note 3 in box 3" "gamma three" "$(box_of_words "$first" 3)"
check_eq "note 4 in box 4" "delta four" "$(box_of_words "$first" 4)"
check_eq "note 6 has no file: box 6 is empty" "" "$(box_of_words "$first" 6)"
check_eq "note 7 in box 7" "eta seven" "$(box_of_words "$first" 7)"
check_eq "note 8 in box 8" "theta eight" "$(box_of_words "$first" 8)"
check_eq "note 9 is empty: box 9 is empty" "" "$(box_of_words "$first" 9)"
check_eq "note 10 alone at the top of the fourth column" "kappa ten" "$(box_of_words "$first" 10)"
check_eq "nothing but the title outside the boxes" "Pinlets by Kestrow Software" "$(box_of_words "$first" 0)"

wrapped=$(box_of_words "$first" 5)
check_eq "note 5 wraps inside its box, every word kept" "${wrapped_note% }" "$(tr '\n' ' ' <<<"$wrapped" | sed 's/ $//')"
check "note 5 takes several lines" test "$(wc -l <<<"$wrapped")" -ge 3

# The title is centred over the boxes, on the top line.
title_in_place() {
    words "$1" | awk -v ox="$origin_x" -v oy="$origin_y" -v l="$title_left" -v w="$title_width" '
        $5 == "Pinlets" { x0 = $1; y0 = $2 } $5 == "Software" { x1 = $3 }
        END { c = (x0 + x1) / 2 - ox; want = (l + w / 2) / 20
              if (c - want > 4 || want - c > 4 || y0 - oy > 6 || y0 < oy - 1) {
                  printf "centre %.1f pt, want %.1f; top %.1f pt\n", c, want, y0 - oy; exit 1 } }'
}
check "the title is centred at its place" title_in_place "$first"

# Note 2 has 40 lines; the box prints those that fit above its lower edge, and only those.
cut=$(words "$first" | awk '$5 ~ /^L[0-9][0-9]$/')
fitting=$(wc -l <<<"$cut")
check_eq "note 2 prints its first lines in order" \
    "$(seq -f 'L%02g' 1 "$fitting")" "$(sort -n -k2,2 <<<"$cut" | awk '{ print $5 }')"
check "note 2 is cut at the box's lower edge" awk -v n="$fitting" -v oy="$origin_y" -v t="${box_top[2]}" -v h="$box_height" '
    { y0[NR] = $2; y1[NR] = $4 }
    END { bottom = oy + (t + h) / 20; pitch = y0[2] - y0[1]; last = y1[NR]
          if (n < 5 || n >= 40) { print n " lines"; exit 1 }
          if (last > bottom + 0.5) { printf "last line ends %.1f pt below the box\n", last - bottom; exit 1 }
          if (last + pitch < bottom - 4) { printf "one more line would have fitted (%.1f pt left)\n", bottom - last; exit 1 } }' \
    <<<"$(sort -n -k2,2 <<<"$cut")"

pdftoppm -r 36 -singlefile -png "$first" "$E2E_TMP/colour"
check_eq "no note colour on the page" 0 \
    "$(convert "$E2E_TMP/colour.png" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima > 0.05]' info:)"

# Change note 1, then print from the menu bar with Alt+P.
e2e_click_window "$note1" $(((120 + 2000) / 15)) $(((240 + 1200) / 15))
e2e_key ctrl+End
e2e_type " zeta"
e2e_click_window "$E2E_WID" "$control_x" "$control_y"
e2e_key alt+p
mapfile -t pdfs < <(e2e_wait_pdfs 2)
require "Alt+P gives a second PDF" test "${#pdfs[@]}" -eq 2
second=${pdfs[1]}
check_eq "the second job is one page too" 1 "$(pages "$second")"
check_eq "the changed note prints its new text" "alpha one zeta" "$(box_of_words "$second" 1)"
check_eq "the first page kept the old text" "alpha one" "$(box_of_words "$first" 1)"
check_eq "the other notes print again" "kappa ten" "$(box_of_words "$second" 10)"

# Without a print service Print does nothing visible, and the program goes on.
e2e_stop_cups
e2e_click_window "$E2E_WID" "$print_x" "$print_y"
e2e_click_window "$E2E_WID" "$control_x" "$control_y"
e2e_key alt+p
sleep 2
check "the program still runs without CUPS" kill -0 "$E2E_PID"
check_eq "no message and no other window without CUPS" "$titles_before" "$(e2e_visible_titles)"
check_eq "no page without CUPS" 2 "$(e2e_pdfs | wc -l)"

# Once the print service is back, the next Print prints.
e2e_start_cups
e2e_click_window "$E2E_WID" "$print_x" "$print_y"
mapfile -t pdfs < <(e2e_wait_pdfs 3)
check_eq "Print works again once CUPS is back" 3 "${#pdfs[@]}"
check_eq "and gives one page" 1 "$(pages "${pdfs[2]}")"

e2e_finish
