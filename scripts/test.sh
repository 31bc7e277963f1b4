#!/usr/bin/env bash
# Installs what is needed, builds Pinlets with its tests and runs every test, the end-to-end
# ones included (they start their own virtual display, tray and printer).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh" --tests
cmake -S "$here" -B "$here/build" -DBUILD_TESTING=ON -DCMAKE_INSTALL_PREFIX="$here/build/prefix" > /dev/null
cmake --build "$here/build" -j "$(nproc)"
cmake --install "$here/build" > /dev/null
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
