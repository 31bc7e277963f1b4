#!/usr/bin/env bash
# Print on a desktop with no print service at all: no message, no hang, the program goes on,
# and once a printer appears the next Print prints.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
e2e_init "$@"

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'still here\r\n' >"$notes/Note3.TXT"

e2e_start_display
e2e_start_tray
# No e2e_start_cups: CUPS_SERVER points at a socket that nobody serves.
e2e_start_program "$notes" >/dev/null
titles_before=$(e2e_visible_titles)

read -r _ _ _ win_h <<<"$(e2e_geometry "$E2E_WID")"
menu_bar=$((win_h - 2655 / 15))
print_x=$(((1920 + 1335 / 2) / 15)) print_y=$((menu_bar + (1560 + 375 / 2) / 15))

e2e_click_window "$E2E_WID" "$print_x" "$print_y"
e2e_click_window "$E2E_WID" $((1700 / 15)) $((menu_bar + 1200 / 15))
e2e_key alt+p
sleep 2
check "the program still runs after Print with no printer" kill -0 "$E2E_PID"
check_eq "no message box and no print layout on the screen" "$titles_before" "$(e2e_visible_titles)"
check_eq "no page anywhere" "" "$(e2e_pdfs)"

# The print service comes up while the program runs; the next Print reaches it.
e2e_start_cups
e2e_click_window "$E2E_WID" "$print_x" "$print_y"
mapfile -t pdfs < <(e2e_wait_pdfs 1)
check_eq "the next Print, with a printer, gives one job" 1 "${#pdfs[@]}"
if ((${#pdfs[@]})); then
    check_eq "of one page" 1 "$(pdfinfo "${pdfs[0]}" | awk '/^Pages:/ { print $2 }')"
    check "with note 3 on it" bash -c 'pdftotext "$0" - | grep -qx "still here"' "${pdfs[0]}"
fi
e2e_finish
