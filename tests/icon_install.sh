#!/usr/bin/env bash
# Installs the build's resources into a scratch prefix and checks the icon set where desktops
# look for it: the hicolor theme, one PNG of each size under its own folder and the scalable
# SVG. The resources' own install script writes no install manifest into the build folder.
#   icon_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-install.XXXXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$build/resources/cmake_install.cmake" >/dev/null
theme=$prefix/share/icons/hicolor
status=0
for size in 16 24 32 48 64 128 256; do
  icon=$theme/${size}x${size}/apps/org.pinlets.Pinlets.png
  if [[ ! -f $icon ]]; then
    echo "missing: ${icon#$prefix/}" >&2
    status=1
    continue
  fi
  got=$(identify -format '%m %wx%h' "$icon")
  if [[ $got != "PNG ${size}x${size}" ]]; then
    echo "${icon#$prefix/} is $got, not a PNG of ${size}x${size}" >&2
    status=1
  fi
done
svg=$theme/scalable/apps/org.pinlets.Pinlets.svg
if ! cmp -s "$svg" "$source/resources/notepad.svg"; then
  echo "${svg#$prefix/} is missing or is not the note pad's master" >&2
  status=1
fi
# Nothing else goes into the theme: a stray file there would be taken for an icon.
extra=$(find "$theme" -type f ! -name org.pinlets.Pinlets.png ! -name org.pinlets.Pinlets.svg)
if [[ -n $extra ]]; then
  echo "unexpected files in the icon theme: $extra" >&2
  status=1
fi
exit "$status"
