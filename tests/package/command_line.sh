#!/usr/bin/env bash
# The program's command line, answered without any display: --help and --version print on
# standard output and exit 0, a mistake prints the usage on standard error and exits 2, and
# none of them creates a file, in the working folder or in the per-user data folder.
# Usage: command_line.sh PATH-OF-PINLETS
set -uo pipefail
pinlets=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-cmdline.XXXXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/common.sh"

mkdir "$tmp/work" "$tmp/home"
# ARGUMENTS | STATUS | WHERE THE TEXT GOES | A LINE THE TEXT HOLDS
cases=(
    "--help|0|out|  -f, --folder <folder>  Keep the notes in <folder>, created if missing."
    "-h|0|out|Usage: pinlets [options]"
    "--help-all|0|out|Qt's own options, such as -platform, -style and -session, are passed on to Qt."
    "--version|0|out|Pinlets 2.0"
    "-v|0|out|Pinlets 2.0"
    "--user-folder --help|0|out|Usage: pinlets [options]"
    "-f made --version|0|out|Pinlets 2.0"
    "--no-such-option|2|err|pinlets: Unknown option 'no-such-option'."
    "-x|2|err|Usage: pinlets [options]"
    "Note1.TXT|2|err|pinlets: Unexpected argument 'Note1.TXT'."
    "--folder|2|err|pinlets: Missing value after '--folder'."
    "--folder a --user-folder|2|err|pinlets: --folder and --user-folder name two notes folders; give one."
    "-f a -f b|2|err|pinlets: --folder is given more than once; give one notes folder."
)
for row in "${cases[@]}"; do
    IFS='|' read -r args status where line <<< "$row"
    read -ra argv <<< "$args"
    (cd "$tmp/work" && env -i PATH="$PATH" HOME="$tmp/home" LANG=C.UTF-8 \
        timeout 10 "$pinlets" "${argv[@]}" > "$tmp/out" 2> "$tmp/err")
    got=$?
    [ "$got" = "$status" ] || fail "pinlets $args exits $got, not $status"
    other=out
    [ "$where" = out ] && other=err
    grep -qxF -- "$line" "$tmp/$where" || fail "pinlets $args: no line '$line' on std$where: $(head -c 300 "$tmp/$where")"
    [ ! -s "$tmp/$other" ] || fail "pinlets $args writes on std$other: $(head -c 300 "$tmp/$other")"
    # The usage is the whole help: the mistake comes first, then the options.
    if [ "$status" = 2 ]; then
        grep -qF -- "--user-folder" "$tmp/err" || fail "pinlets $args: the usage on stderr lacks the options"
    fi
    left=$(cd "$tmp" && find work home -mindepth 1 | head -n 5 | xargs)
    [ -z "$left" ] || fail "pinlets $args leaves $left behind"
done
# A notes folder that cannot be made ends the program before it needs a display.
touch "$tmp/work/blocker"
(cd "$tmp/work" && env -i PATH="$PATH" HOME="$tmp/home" LANG=C.UTF-8 \
    timeout 10 "$pinlets" --folder blocker/notes > "$tmp/out" 2> "$tmp/err")
got=$?
[ "$got" = 1 ] || fail "a folder below a file: pinlets exits $got, not 1"
grep -qxF "pinlets: cannot create the notes folder $tmp/work/blocker/notes: $tmp/work/blocker is not a folder" "$tmp/err" ||
    fail "a folder below a file: stderr says '$(cat "$tmp/err")'"
[ ! -s "$tmp/out" ] || fail "a folder below a file: pinlets writes on stdout"
finish "command line without a display"
