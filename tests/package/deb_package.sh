#!/usr/bin/env bash
# Makes the Debian package from the existing build (cpack, no second compile) and checks it:
# its control fields, dependencies found by dpkg-shlibdeps, a stripped binary, every file of
# the install layout, no error from lintian, and none of its hardening notes.
# Usage: deb_package.sh SOURCE-DIR BUILD-DIR
set -uo pipefail
src=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-deb.XXXXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$src/tests/package/common.sh"

(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out") > "$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; echo "FAIL: cpack -G DEB failed" >&2; exit 1; }
deb=$tmp/out/pinlets_2.0_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$tmp/out" >&2; echo "FAIL: no pinlets_2.0_*.deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pinlets ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 2.0 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Recommends)" = "fonts-dejavu-core, qt6-translations-l10n, libssl3" ] || fail "Recommends is '$(field Recommends)'"
depends=$(field Depends)
# Versions as dpkg-shlibdeps writes them, from the libraries' symbol files.
for dep in 'libc6 (>= ' 'libqt6core6 (>= ' 'libqt6gui6 (>= ' 'libqt6widgets6 (>= ' \
           'libqt6printsupport6 (>= ' 'libstdc++6 (>= ' 'qt6-qpa-plugins'; do
    [[ "$depends" == *"$dep"* ]] || fail "Depends lacks '$dep': $depends"
done
# The hand-over between two starts speaks through the system's local sockets: the program
# needs no part of Qt's network library, nor the libraries beneath it.
[[ "$depends" != *libqt6network6* ]] || fail "Depends names Qt's network library: $depends"

dpkg-deb -c "$deb" | awk '{ print $1, $NF }' > "$tmp/contents"
for file in ./usr/bin/pinlets ./usr/share/applications/org.pinlets.Pinlets.desktop \
            ./usr/share/metainfo/org.pinlets.Pinlets.metainfo.xml ./usr/share/man/man1/pinlets.1.gz \
            ./usr/share/pinlets/Pinlets.hlp ./usr/share/doc/pinlets/copyright \
            ./usr/share/doc/pinlets/changelog.gz ./usr/share/licenses/pinlets/LICENSE \
            ./usr/share/icons/hicolor/scalable/apps/org.pinlets.Pinlets.svg \
            ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.pinlets.Pinlets.png; do
    grep -qx -- "-[rwx-]* $file" "$tmp/contents" || fail "the package lacks $file"
done
grep -qx -- '-rwxr-xr-x ./usr/bin/pinlets' "$tmp/contents" || fail "/usr/bin/pinlets is not mode 755"
# Printing comes as a module of its own, in the program's folder of the library folder.
grep -qE -- '^-[rwx-]* \./usr/lib/([^/]+/)?pinlets/pinlets-print\.so$' "$tmp/contents" ||
    fail "the package lacks the print module under /usr/lib/.../pinlets/"
others=$(grep -v ' \./usr/' "$tmp/contents" | grep -v ' \./$' | xargs)
[ -z "$others" ] || fail "the package puts files outside /usr: $others"

dpkg-deb -x "$deb" "$tmp/x"
kind=$(file -b "$tmp/x/usr/bin/pinlets")
# The program itself loads no library that its start does not need: printing reaches Qt's
# print support through the module, and the hand-over needs no network library.
needed=$(objdump -p "$tmp/x/usr/bin/pinlets" | awk '$1 == "NEEDED" { print $2 }' | xargs)
[[ "$needed" == *libQt6Widgets* ]] || fail "objdump found no libraries the program needs: $needed"
[[ "$needed" != *PrintSupport* && "$needed" != *Network* ]] || fail "the program itself links: $needed"
[[ "$kind" == *", stripped"* ]] || fail "the packaged binary is not stripped: $kind"

lintian --no-tag-display-limit --display-info "$deb" > "$tmp/lintian" 2> "$tmp/lintian.err"
status=$?
echo "lintian said (status $status):"
cat "$tmp/lintian"
grep '^E: ' "$tmp/lintian" && fail "lintian reports errors"
# The binary is built hardened: fortified calls, and relocations bound at start.
grep ' hardening-' "$tmp/lintian" && fail "lintian finds the binary not hardened"
[ "$status" -le 1 ] || { cat "$tmp/lintian.err" >&2; fail "lintian could not run (status $status)"; }
finish "Debian package"
