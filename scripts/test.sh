#!/usr/bin/env bash
# Installs what is needed, builds Pinlets with its tests and runs every test, the end-to-end
# ones included (they start their own virtual display, tray and printer).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh"

# Packages only the tests need: a real window manager for the close requests.
test_packages=(openbox)
missing=()
for p in "${test_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$here/build" -DBUILD_TESTING=ON -DCMAKE_INSTALL_PREFIX="$here/build/prefix" > /dev/null
cmake --build "$here/build" -j "$(nproc)"
cmake --install "$here/build" > /dev/null
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
