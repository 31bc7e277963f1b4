#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pinlets needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb1-dev
  # run: the X11 platform plugin and a font
  qt6-qpa-plugins libqt6printsupport6 fonts-dejavu-core
  libqt6network6
  # end-to-end tests: display, tray host, hands, eyes, printer
  xvfb x11-utils xdotool trayer imagemagick
  cups cups-daemon cups-client cups-bsd cups-filters printer-driver-cups-pdf ghostscript poppler-utils
  python3 util-linux procps
  # benchmark peer
  xpad
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
