#!/usr/bin/env bash
# Installs what is needed, builds Pinlets with its tests and runs every test, the end-to-end
# ones included (they start their own virtual display, tray and printer). Pinlets itself is not installed:
# the tests run the program from the build folder, and stage an install of their own where they
# check one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh" --tests
# With clang the one build also makes the fuzz targets, linked to the program's own library. The
# compiler is chosen when the build folder is first configured; a folder made with g++ keeps it
# (its configure names the fuzz targets as not built).
compiler=()
if [[ ! -f "$here/build/CMakeCache.txt" ]] && command -v clang++ > /dev/null; then
    compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S "$here" -B "$here/build" -DBUILD_TESTING=ON -DPINLETS_FUZZING=ON "${compiler[@]}" > /dev/null
cmake --build "$here/build" -j "$(nproc)"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"
