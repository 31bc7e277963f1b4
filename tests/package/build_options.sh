#!/usr/bin/env bash
# Configures the source tree afresh, as a packager would, and checks what the build options
# promise: without tests the build needs no Qt Test files at all, the performance tools are
# built only when asked for, and the help file is looked for beside the program wherever the
# install layout puts the two, whatever the prefix.
# Usage: build_options.sh SOURCE-DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-options.XXXXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# configure NAME CMAKE-ARGS...: configures into $tmp/NAME, its messages in $tmp/NAME.log.
configure() {
    local name=$1
    shift
    cmake -G "Unix Makefiles" -S "$src" -B "$tmp/$name" "$@" > "$tmp/$name.log" 2>&1
}
targets() { cmake --build "$tmp/$1" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p'; }
# Hiding Qt Test from CMake stands in for a machine without its development files.
no_qt_test=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=TRUE)

# The stand-in really hides it: with tests, the configuration must then fail.
if configure with-tests -DBUILD_TESTING=ON "${no_qt_test[@]}"; then
    fail "with tests and without Qt Test, configuring succeeded"
fi

if configure plain -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/opt/pinlets-check "${no_qt_test[@]}"; then
    targets plain > "$tmp/plain.targets"
    grep -qx pinlets "$tmp/plain.targets" || fail "the plain build has no target pinlets"
    for bench in pinlets-bench pinlets-bare pinlets-bare-notes pinlets-waitmap; do
        if grep -qx "$bench" "$tmp/plain.targets"; then fail "the plain build builds $bench"; fi
    done
    help=$(sed -n 's/^PINLETS_HELP_FILE_FROM_PROGRAM:INTERNAL=//p' "$tmp/plain/CMakeCache.txt")
    [ "$help" = ../share/pinlets/Pinlets.hlp ] ||
        fail "the program looks for the help file at '$help', not ../share/pinlets/Pinlets.hlp"
    if grep -q '/opt/pinlets-check/share/pinlets' "$tmp/plain/CMakeCache.txt"; then
        fail "the build fixes the help file's place under the prefix"
    fi
else
    cat "$tmp/plain.log" >&2
    fail "without tests, configuring needed Qt Test"
fi

# A layout of another shape: the binary under games/, the data under share/games/.
if configure games -DBUILD_TESTING=OFF -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games; then
    help=$(sed -n 's/^PINLETS_HELP_FILE_FROM_PROGRAM:INTERNAL=//p' "$tmp/games/CMakeCache.txt")
    [ "$help" = ../share/games/pinlets/Pinlets.hlp ] ||
        fail "with games/ and share/games/, the help file is looked for at '$help'"
else
    cat "$tmp/games.log" >&2
    fail "configuring with another install layout failed"
fi

if configure bench -DBUILD_TESTING=OFF -DPINLETS_BUILD_BENCH=ON; then
    targets bench > "$tmp/bench.targets"
    for bench in pinlets-bench pinlets-bare pinlets-bare-notes pinlets-waitmap; do
        grep -qx "$bench" "$tmp/bench.targets" || fail "PINLETS_BUILD_BENCH=ON does not build $bench"
    done
else
    cat "$tmp/bench.log" >&2
    fail "configuring with the performance tools failed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: build options"
