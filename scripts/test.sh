#!/usr/bin/env bash
# Installs what is needed, builds Pinlets with its tests and runs every test, the end-to-end
# ones included (they start their own virtual display, tray and printer). Pinlets itself is not installed:
# the tests run the program from the build folder, and stage an install of their own where they
# check one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh" --tests
cmake -S "$here" -B "$here/build" -DBUILD_TESTING=ON > /dev/null
cmake --build "$here/build" -j "$(nproc)"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)"

# The fuzz targets need clang and a library built with coverage for libFuzzer, which is no
# program to package (the package test checks the main build's binary as shipped), so they have
# a build folder of their own, where only they and the library are built; their tests only run them.
if command -v clang++ > /dev/null; then
    cmake -S "$here" -B "$here/build-fuzz" -DBUILD_TESTING=ON -DPINLETS_FUZZING=ON \
        -DCMAKE_CXX_COMPILER=clang++ > /dev/null
    cmake --build "$here/build-fuzz" -j "$(nproc)" --target fuzz_codec fuzz_notetext
    ctest --test-dir "$here/build-fuzz" -L fuzz --output-on-failure -j "$(nproc)"
else
    echo "clang++ is not installed: the fuzz targets are not built"
fi
