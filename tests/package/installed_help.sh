#!/usr/bin/env bash
# Runs on a private display (with-xvfb.sh). The installed program, started from a folder that
# holds another Pinlets.hlp: its windows carry the class the menu entry names, Help > Contents
# opens the installed help file at its contents, and once that file is gone, Help shows the
# viewer's report of a missing file rather than any other copy.
# Usage: installed_help.sh SOURCE-DIR STAGING-ROOT
set -uo pipefail
src=$1
usr=$2/usr
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-help.XXXXXXXX")
program=""
trap '[ -n "$program" ] && kill -KILL "$program" 2>/dev/null; rm -rf "$tmp"' EXIT
. "$src/tests/package/common.sh"

mkdir "$tmp/work"
printf '<html><head><title>Decoy</title></head><body><h2 id="contents">Contents</h2></body></html>\n' \
    > "$tmp/work/Pinlets.hlp"
cd "$tmp/work"
XDG_STATE_HOME="$tmp/state" "$usr/bin/pinlets" > "$tmp/log" 2>&1 &
program=$!
main=$(window_named "Pinlets 2.0" 20) || { cat "$tmp/log" >&2; echo "FAIL: no control window" >&2; exit 1; }

wm_class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/org.pinlets.Pinlets.desktop")
[ "$wanted" = Pinlets ] || fail "the menu entry's StartupWMClass is '$wanted'"
[ "$wm_class" = "$wanted" ] || fail "the control window's class is '$wm_class', the menu entry names '$wanted'"

# Help > Contents with the keyboard, as a person does: Alt+H opens the menu, C picks Contents.
open_help() {
    local before
    xdotool windowfocus --sync "$main"
    before=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l)
    xdotool key alt+h
    for _ in $(seq 50); do
        [ "$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l)" -gt "$before" ] && break
        sleep 0.1
    done
    xdotool key c
}

open_help
viewer=$(window_named "Pinlets Help - Contents" 10) || fail "Help > Contents shows no 'Pinlets Help - Contents'"
for w in $(xdotool search --onlyvisible --name 'Decoy' 2>/dev/null); do
    fail "a window shows the working folder's Pinlets.hlp: $(xdotool getwindowname "$w")"
done

# Without its help file the installed program reports it, and takes no copy from elsewhere.
rm "$usr/share/pinlets/Pinlets.hlp"
open_help
window_named "Pinlets Help" 10 > /dev/null || fail "with the help file gone, the viewer is not titled 'Pinlets Help'"
if window_named "Pinlets Help - Contents" 1 > /dev/null; then fail "with the help file gone, Help still shows contents"; fi

stop_program "$program"
program=""
[ "$failures" -eq 0 ] || { cat "$tmp/log" >&2; exit 1; }
echo "PASS: the installed program's Help"
