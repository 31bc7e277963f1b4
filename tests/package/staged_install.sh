#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and checks the layout, that
# the desktop entry, the metainfo and the manual page are clean, and that the installed program,
# started from a folder that holds another Pinlets.hlp, opens its own help file at its contents
# from the menu, and shows the viewer's report once that file is gone.
# Usage: staged_install.sh SOURCE-DIR BUILD-DIR
set -uo pipefail
src=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-stage.XXXXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$src/tests/package/common.sh"

root=$tmp/root
stage "$build" "$root"
usr=$root/usr
for file in bin/pinlets share/applications/org.pinlets.Pinlets.desktop \
            share/metainfo/org.pinlets.Pinlets.metainfo.xml share/man/man1/pinlets.1.gz \
            share/pinlets/Pinlets.hlp share/licenses/pinlets/LICENSE share/doc/pinlets/copyright; do
    [ -f "$usr/$file" ] || fail "the install lacks /usr/$file"
done
[ -x "$usr/bin/pinlets" ] || fail "/usr/bin/pinlets is not executable"
# The icon set where desktops look for it: one PNG of each size in its own folder of the
# hicolor theme, the scalable SVG, and nothing else there that could be taken for an icon.
theme=$usr/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
    icon=$theme/${size}x${size}/apps/org.pinlets.Pinlets.png
    if [ ! -f "$icon" ]; then
        fail "the icon set lacks ${size}x${size}"
        continue
    fi
    got=$(identify -format '%m %wx%h' "$icon")
    [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
cmp -s "$theme/scalable/apps/org.pinlets.Pinlets.svg" "$src/resources/notepad.svg" ||
    fail "the scalable icon is missing or is not the note pad's master"
extra=$(find "$theme" -type f ! -name org.pinlets.Pinlets.png ! -name org.pinlets.Pinlets.svg | xargs)
[ -z "$extra" ] || fail "unexpected files in the icon theme: $extra"
# Nothing outside the prefix, nothing of the tests or the benchmark.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr | xargs)
[ -z "$outside" ] || fail "the install writes outside the prefix: $outside"
strays=$(cd "$usr/bin" && find . -type f ! -name pinlets | xargs)
[ -z "$strays" ] || fail "the install puts more programs in bin/: $strays"
cmp -s "$src/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL version 3"
cmp -s "$src/LICENSE" "$usr/share/licenses/pinlets/LICENSE" || fail "the installed licence differs from LICENSE"

# The desktop entry and the metainfo validate without an error or a warning.
desktop-file-validate "$usr/share/applications/org.pinlets.Pinlets.desktop" > "$tmp/dfv" 2>&1 ||
    fail "desktop-file-validate fails: $(cat "$tmp/dfv")"
[ ! -s "$tmp/dfv" ] || fail "desktop-file-validate says: $(cat "$tmp/dfv")"
echo "desktop-file-validate said: $(cat "$tmp/dfv")"
grep -qx 'Exec=pinlets --user-folder' "$usr/share/applications/org.pinlets.Pinlets.desktop" ||
    fail "the menu entry does not start pinlets --user-folder"
appstreamcli validate --no-net "$usr/share/metainfo/org.pinlets.Pinlets.metainfo.xml" > "$tmp/as" 2>&1 ||
    fail "appstreamcli validate fails: $(cat "$tmp/as")"
grep -E '^[EW]: ' "$tmp/as" && fail "appstreamcli reports errors or warnings"
echo "appstreamcli said: $(tail -n 1 "$tmp/as")"
for field in '<release version="2.0"' '<content_rating type="oars-1.1"' \
             '<project_license>GPL-3.0-or-later</project_license>' '<description>' \
             '<launchable type="desktop-id">org.pinlets.Pinlets.desktop</launchable>'; do
    grep -qF "$field" "$usr/share/metainfo/org.pinlets.Pinlets.metainfo.xml" || fail "the metainfo lacks $field"
done
# The manual page renders without a warning and tells where the notes live.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/pinlets.1.gz" > "$tmp/man" 2> "$tmp/man.err" ||
    fail "man cannot render pinlets(1)"
[ ! -s "$tmp/man.err" ] || fail "man warns: $(cat "$tmp/man.err")"
for words in '~/.local/share/pinlets' '--user-folder' '--folder folder' 'autostart'; do
    grep -qF -- "$words" "$tmp/man" || fail "pinlets(1) does not mention $words"
done
"$usr/bin/pinlets" --version > "$tmp/version" 2>&1
[ "$(cat "$tmp/version")" = "Pinlets 2.0" ] || fail "the installed pinlets --version says '$(cat "$tmp/version")'"

# The installed program on a private display: its windows' class and its Help.
bash "$src/tests/support/with-xvfb.sh" bash "$src/tests/package/installed_help.sh" "$src" "$root" ||
    fail "the installed program's windows or Help"
finish "staged install"
