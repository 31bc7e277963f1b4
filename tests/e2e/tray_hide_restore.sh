#!/usr/bin/env bash
# The tray icon as a person uses it: the note-pad icon, with its tip, stands in the
# notification area; a click on it hides the control window and leaves every note where and
# as it was; the next click asks whether to restore the window, and Yes brings it back. The
# icon's menu (right button) does the same through "Hide" and "Restore...".
set -euo pipefail
source "$(dirname "$0")/harness.sh"
source "$(dirname "$0")/pinlets_ui.sh"
e2e_init "$@"
e2e_start_display
e2e_start_tray

notes=$E2E_TMP/notes
mkdir -p "$notes"
printf 'two\r\n' >"$notes/Note2.TXT"
printf 'seven\r\n' >"$notes/Note7.TXT"
e2e_start_program "$notes" >/dev/null
main=$E2E_WID

# The visible note windows with their places, one a line.
note_scene() {
    local title
    e2e_visible_titles | grep '^Pinlet Note ' | while read -r title; do
        printf '%s at %s\n' "$title" "$(e2e_geometry "$(e2e_window_id "$title")")"
    done
}


# The top-level window that holds WID.
top_level_of() {
    local w=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
    while parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ { print $4; exit }'); do
        [[ "$((parent))" == "$((root))" ]] && break
        w=$parent
    done
    printf '%s\n' "$w"
}

# "R G B" averaged over a square of SIZE pixels around the centre of window WID.
mean_colour_at_centre() {
    local wid=$1 size=$2 shot=$E2E_TMP/mean.png x y w h
    read -r x y w h <<<"$(e2e_geometry "$wid")"
    e2e_screenshot "$shot"
    convert "$shot" -crop "${size}x${size}+$((x + (w - size) / 2))+$((y + (h - size) / 2))" +repage \
        -resize '1x1!' -depth 8 rgb:- | od -An -tu1 -v | xargs
}

# The program's pop-up menu: a visible window of the program that no window manager places.
popup_menu() {
    local w info
    for w in $(_e2e_root_children); do
        info=$(xwininfo -id "$w" 2>/dev/null) || continue
        grep -q 'IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" || continue
        [[ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk -F' = ' '/=/ { print $2 }')" == "$E2E_PID" ]] || continue
        printf '%s\n' "$w"
        return 0
    done
    return 1
}

no_popup_menu() { ! popup_menu >/dev/null; }

# Right-click the icon and click the menu's entry NUMBER (1 "Hide", 2 "Restore...").
choose_from_icon_menu() {
    local menu x y w h
    _e2e_pointer_to "$icon_x" "$icon_y" && xdotool click 3
    menu=$(e2e_wait_until 5 popup_menu) || return 1
    read -r x y w h <<<"$(e2e_geometry "$menu")"
    e2e_click $((x + w / 2)) $((y + h * (2 * $1 - 1) / 4))
}

icon=$(e2e_wait_until 10 e2e_tray_icon_id) || icon=""
require "the program's icon is embedded in a tray" test -n "$icon"
read -r ix iy iw ih <<<"$(e2e_geometry "$icon")"
icon_x=$((ix + iw / 2))
icon_y=$((iy + ih / 2))
check_eq "the icon sits in trayer's notification area" "trayer" \
    "$(xprop -id "$(top_level_of "$icon")" WM_CLASS | grep -o '"trayer"' | tr -d '"' | sort -u)"
read -r r g b <<<"$(mean_colour_at_centre "$icon" 14)"
check "the icon shows the yellow note-pad (mean colour $r $g $b)" test "$r" -gt 150 -a "$g" -gt 120 -a "$b" -lt 100

# Resting the pointer on the icon shows its tip, one short word.
tip_window() {
    local w
    for w in $(_e2e_root_children); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
        [[ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk -F' = ' '/=/ { print $2 }')" == "$E2E_PID" ]] || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_TOOLTIP' || continue
        printf '%s\n' "$w"
        return 0
    done
    return 1
}
_e2e_pointer_to $((icon_x - 3)) "$icon_y"
_e2e_pointer_to "$icon_x" "$icon_y"
tip=$(e2e_wait_until 10 tip_window) || tip=""
check "the icon shows a tip" test -n "$tip"
if [[ -n "$tip" ]]; then
    read -r _ _ tip_w tip_h <<<"$(e2e_geometry "$tip")"
    check "the tip is one short word (${tip_w}x$tip_h pixels)" test "$tip_w" -ge 30 -a "$tip_w" -le 80 -a "$tip_h" -le 30
fi

before=$(note_scene)
check_eq "notes 2 and 7 are on the screen" 2 "$(grep -c . <<<"$before")"
main_place=$(e2e_geometry "$main")

# A click hides the control window, and nothing else changes.
click_centre "$icon"
check "a click on the icon hides the control window" e2e_wait_until 5 control_window_hidden
sleep 0.3
check_eq "the notes stay where and as they were" "$before" "$(note_scene)"
check "the program keeps running" _e2e_alive "$E2E_PID"
check_eq "no question is asked on hiding" "" "$(e2e_visible_titles | grep -x 'Kestrow Software' || true)"

# The next click asks the restore question; Yes brings the window back, active. It is a
# click of its own, well apart from the first, not the second half of a double click.
sleep 0.6
click_centre "$icon"
box=$(e2e_wait_window "Kestrow Software" 5) || box=""
check "a click while hidden asks the restore question" test -n "$box"
check "the control window stays hidden while the question is open" control_window_hidden
e2e_key alt+y
shown=$(e2e_wait_window "Pinlets 2.0" 5) || shown=""
check "Yes shows the control window again" test -n "$shown"
check_eq "it comes back at its place" "$main_place" "$(e2e_geometry "$main")"
check_eq "it takes the keyboard" "$((main))" "$(xdotool getwindowfocus)"
check "the question has gone" e2e_wait_until 5 bash -c '! xdotool search --onlyvisible --name "^Kestrow Software$" >/dev/null'
check_eq "the notes are still where and as they were" "$before" "$(note_scene)"

# The icon's menu: Hide, then Restore... with Yes.
check "the icon's menu opens on the right button and Hide is chosen" choose_from_icon_menu 1
check "Hide hides the control window" e2e_wait_until 5 control_window_hidden
check_eq "the notes stay put after Hide" "$before" "$(note_scene)"
check "Restore... is chosen from the icon's menu" choose_from_icon_menu 2
box=$(e2e_wait_window "Kestrow Software" 5) || box=""
check "Restore... asks the restore question" test -n "$box"
e2e_key alt+y
check "Yes to it shows the control window" e2e_wait_window "Pinlets 2.0" 5
check "the menu has gone" e2e_wait_until 5 no_popup_menu

# A click while the window is shown hides it again: the click follows the window's state.
sleep 0.6
click_centre "$icon"
check "a click hides the shown window again" e2e_wait_until 5 control_window_hidden
check "the program is still running" _e2e_alive "$E2E_PID"
e2e_finish
