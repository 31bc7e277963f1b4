#!/usr/bin/env bash
# Help opens the program's help file at its contents, in a viewer window beside the program,
# from the Help button and from Help > Contents alike. The file's path is fixed when the
# program is built, so a program started in another folder, even one that holds a file of
# the same name, opens the same file.
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"

cache=$(dirname "$PINLETS")/CMakeCache.txt
help_file=$(sed -n 's/^PINLETS_HELP_FILE:[A-Z]*=//p' "$cache" 2>/dev/null || true)
require "the build names the help file ($help_file)" test -n "$help_file"
require "the help file is installed at $help_file (cmake --install)" test -f "$help_file"

e2e_start_display
first=$E2E_TMP/first
second=$E2E_TMP/second
mkdir -p "$first" "$second"
# A file named like the help file in the working folder must not be the one opened.
printf '<html><head><title>Decoy</title></head><body><h2>Contents</h2><p>The wrong file.</p></body></html>\n' \
    >"$second/Pinlets.hlp"

viewers() { e2e_visible_titles | grep -c '^Pinlets Help' || true; }

# A click on the Contents heading puts the cursor before the first link, Tab goes to that link
# and Enter follows it. On a loaded machine the click can reach the viewer after the keys, so
# the gesture is made again, up to three times, until the topic is on show.
follow_first_link() {
    local attempt
    for attempt in 1 2 3; do
        e2e_click_window "$viewer" $((vw - 40)) 70
        e2e_key Tab Return
        e2e_wait_window "Pinlets Help - The notes" 3 >/dev/null 2>&1 && return 0
    done
    return 1
}

# --- from the first folder, with the Help button
e2e_start_program "$first" >/dev/null
click_button cmdHelp
viewer=$(e2e_wait_window "Pinlets Help - Contents" 10) || viewer=""
check "the Help button opens the help at its contents" test -n "$viewer"
check_eq "one help window" 1 "$(viewers)"
check_eq "the program shows no message of its own" "" "$(e2e_visible_titles | grep -x 'Kestrow Software' || true)"

# The viewer is a window to read and move about in: a click on the Contents heading puts the
# cursor before the first link, Tab goes to that link and Enter follows it; Alt+B is Back.
read -r vx vy vw vh <<<"$(e2e_geometry "$viewer")"
check "a link of the contents leads to its topic" follow_first_link
e2e_key alt+b
check "Back returns to the contents" e2e_wait_window "Pinlets Help - Contents" 5
check "the link is followed again" follow_first_link
e2e_click $((vx + 50)) $((vy + 25))
check "the Contents button goes back to the contents" e2e_wait_window "Pinlets Help - Contents" 5

# The viewer does not block the program: Help again, from the control window, reuses it.
check "the link is followed once more" follow_first_link
click_button cmdHelp
check "Help again shows the contents in the same window" e2e_wait_window "Pinlets Help - Contents" 5
check_eq "still one help window" 1 "$(viewers)"
check_eq "and it is the same window" "$viewer" "$(e2e_window_id "Pinlets Help - Contents" 2>/dev/null || true)"
check "the control window is still there" e2e_window_id "Pinlets 2.0"

kill -TERM "$E2E_PID"
e2e_wait_gone "$E2E_PID" 10 || true

# --- from the second folder, through the menu: Help > Contents
e2e_start_program "$second" >/dev/null
focus_main
e2e_key alt+h c
viewer=$(e2e_wait_window "Pinlets Help - Contents" 10) || viewer=""
check "Help > Contents in another folder opens the same contents" test -n "$viewer"
check_eq "the file in the working folder is not opened" "" "$(e2e_visible_titles | grep Decoy || true)"
check_eq "one help window there too" 1 "$(viewers)"
e2e_screenshot "$E2E_TMP/help.png"
read -r vx vy vw vh <<<"$(e2e_geometry "$viewer")"
dark=$(convert "$E2E_TMP/help.png" -crop "${vw}x$((vh - 60))+$vx+$((vy + 60))" +repage -colorspace Gray \
    -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
check "the viewer shows text (dark pixels: $dark)" test "$dark" -gt 500
e2e_finish
