#!/usr/bin/env bash
# Runs on a private display (with-xvfb.sh). The staged program started the way a desktop
# starts it, by a launcher reading the menu entry (gio launch), from the home folder: the
# notes live in the per-user data folder, which is made on first use, and not in the home
# folder. The autostart entry a user makes by copying the menu entry, as the README says,
# starts it the same way.
# Usage: desktop_launch.sh SOURCE-DIR STAGING-ROOT
set -uo pipefail
src=$1
usr=$2/usr
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-launch.XXXXXXXX")
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
. "$src/tests/package/common.sh"
menu_entry=$usr/share/applications/org.pinlets.Pinlets.desktop

# ENTRY | XDG_DATA_HOME ("" = unset, ~/ = under the home folder) | THE NOTES FOLDER, UNDER THE
# HOME FOLDER | NOTE 1 THERE AT START | STARTED AGAIN WHILE IT RUNS
cases=(
    "menu||.local/share/pinlets|no|yes"
    "menu|~/data|data/pinlets|yes|no"
    "menu|relative/path|.local/share/pinlets|no|no"
    "autostart||.local/share/pinlets|yes|yes"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r entry data notes note1 again <<< "$row"
    n=$((n + 1))
    home=$tmp/home$n
    mkdir -p "$home"
    what="$entry entry, XDG_DATA_HOME='$data'"
    printf 'decoy\r\n' > "$home/Note2.TXT"
    if [ "$note1" = yes ]; then
        mkdir -p "$home/$notes"
        printf 'milk\r\n' > "$home/$notes/Note1.TXT"
    fi
    launch=$menu_entry
    if [ "$entry" = autostart ]; then
        mkdir -p "$home/.config/autostart"
        cp "$menu_entry" "$home/.config/autostart/"
        launch=$home/.config/autostart/org.pinlets.Pinlets.desktop
    fi
    env_data=()
    case "$data" in
        "") ;;
        "~/"*) env_data=(XDG_DATA_HOME="$home/${data#"~/"}") ;;
        *) env_data=(XDG_DATA_HOME="$data") ;;
    esac
    (cd "$home" && env HOME="$home" PATH="$usr/bin:$PATH" XDG_CONFIG_HOME="$home/.config" "${env_data[@]}" \
        gio launch "$launch" > "$tmp/gio$n.log" 2>&1)
    main=$(window_named "Pinlets 2.0" 20) || { fail "$what: no control window"; cat "$tmp/gio$n.log" >&2; continue; }
    pid=$(xdotool getwindowpid "$main")
    [ "$(readlink "/proc/$pid/cwd")" = "$home/$notes" ] ||
        fail "$what: the program runs in $(readlink "/proc/$pid/cwd"), not ~/$notes"
    [ -d "$home/$notes" ] || fail "$what: ~/$notes was not made"
    if [ "$note1" = no ]; then
        mode=$(stat -c %a "$home/$notes")
        [ "$mode" = 700 ] || fail "$what: ~/$notes was made with mode $mode, not 700"
    else
        window_named "Pinlet Note 1" 10 > /dev/null || fail "$what: the note in ~/$notes is not shown"
    fi
    if window_named "Pinlet Note 2" 1 > /dev/null; then fail "$what: the home folder's Note2.TXT is shown"; fi
    # The entry chosen again, from the same home folder, hands over to the running copy, which
    # holds the same notes folder, and ends.
    if [ "$again" = yes ]; then
        exec_line=$(sed -n 's/^Exec=//p' "$launch")
        (cd "$home" && env HOME="$home" PATH="$usr/bin:$PATH" "${env_data[@]}" sh -c "$exec_line") \
            > "$tmp/again$n.log" 2>&1 &
        second=$!
        for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$second" 2>/dev/null; then
            fail "$what: a second start is still running"
            kill -KILL "$second"
        fi
        wait "$second"
        status=$?
        [ "$status" = 0 ] || fail "$what: a second start ends with status $status: $(cat "$tmp/again$n.log")"
        shown=$(xdotool search --onlyvisible --name '^Pinlets 2\.0$' 2>/dev/null | wc -l)
        [ "$shown" = 1 ] || fail "$what: after a second start, $shown control windows"
    fi
    # A stop signal saves the colour, which shows where the program keeps its files.
    stop_program "$pid"
    pid=""
    wait_for_file "$home/$notes/Note12.TXT" 5 || fail "$what: no Note12.TXT in ~/$notes"
    [ ! -e "$home/Note12.TXT" ] || fail "$what: Note12.TXT written in the home folder"
    [ ! -e "$home/.pinlets" ] || fail "$what: the lock folder is in the home folder"
    [ ! -e "$home/$notes/.pinlets" ] || fail "$what: the program keeps files of its own in ~/$notes"
    [ "$(cat "$home/Note2.TXT")" = $'decoy\r' ] || fail "$what: the home folder's Note2.TXT changed"
done
finish "launch through the desktop entry"
