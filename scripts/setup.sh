#!/usr/bin/env bash
# Installs the Debian packages that building and running Pinlets need; with --tests, also those
# that only the tests need. Safe to run again: packages already present are left as they are.
#   scripts/setup.sh [--tests]
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb1-dev
  # libcrypto's headers: the SHA-256 sums of the recovery records (the library, libssl3, is
  # loaded when there is one, and Qt's own sums stand in when there is none)
  libssl-dev
  # run: the X11 platform plugin, printing, the hand-over between copies, and a font
  qt6-qpa-plugins libqt6printsupport6 libqt6network6 fonts-dejavu-core
  # Qt's own texts (a question's Yes and No, the text areas' menu) in the user's language
  qt6-translations-l10n
  # run without a display: a virtual X server, a look at its windows and the screenshot that
  # run.sh takes of it (ImageMagick's import)
  xvfb x11-utils imagemagick
)

test_packages=(
  # end-to-end tests: tray host, hands, printer (the eyes, ImageMagick, are in the plain set)
  xdotool trayer
  cups cups-daemon cups-client cups-bsd cups-filters printer-driver-cups-pdf ghostscript poppler-utils
  python3 util-linux procps
  # benchmark peer
  xpad
  # the install and package checks: validators, the package build and lint, a desktop launcher
  desktop-file-utils appstream lintian file dpkg-dev libglib2.0-bin man-db
  # a dark desktop scheme (the GTK platform theme reading the dark Adwaita theme) and more
  # widget styles to draw the buttons under
  qt6-gtk-platformtheme adwaita-qt6
  # clang and its libFuzzer runtime build the codec's fuzz targets
  clang libclang-rt-14-dev
  # a scripted session manager is built with libSM/libICE
  libsm-dev libice-dev
  # a window manager, where placement, minimising and close requests matter
  openbox
  # a second one, for the window hints, the centring and the stacking; it reads its settings
  # through a session bus of its own
  xfwm4 dbus-daemon
  # a headless Wayland compositor and Qt's Wayland plugin, for a Wayland session beside X
  weston qt6-wayland
  # the accessible tree read as a screen reader reads it, on a session bus of the test's own
  python3-pyatspi at-spi2-core dbus-daemon
  # the end-to-end driver: pytest fixtures, and X properties, selections and XTEST from Python
  python3-pytest python3-xlib
  # records the program's file system calls, to check that each change is synced in order
  strace
  # two machines that keep one notes folder in sync, for the synced-folder tests
  syncthing
  # draws the committed pictures afresh from their masters, to check them
  librsvg2-bin
)

case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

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
