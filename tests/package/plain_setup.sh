#!/usr/bin/env bash
# What scripts/run.sh runs to start Pinlets without a display (the virtual display, the look at
# its windows, the screenshot) comes from the packages that plain scripts/setup.sh, without
# --tests, installs: each tool's package is in that list or is what a package in it depends on.
# Usage: plain_setup.sh SOURCE-DIR
set -euo pipefail
src=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The plain list, read out of setup.sh as bash reads it, comments and all; nothing is installed.
mapfile -t plain < <(bash -c "$(sed -n '/^packages=(/,/^)/p' "$src/scripts/setup.sh")"'
printf "%s\n" "${packages[@]}"')
[ "${#plain[@]}" -gt 0 ] || { echo "FAIL: no plain package list in scripts/setup.sh" >&2; exit 1; }

# A package's direct dependencies, one name a line, alternatives and versions dropped.
depends() {
    dpkg-query -W -f='${Depends},${Pre-Depends}' "$1" 2>/dev/null |
        tr ',|' '\n\n' | sed 's/([^)]*)//g; s/:any//; s/ //g' | grep -v '^$' || true
}
provided=("${plain[@]}")
for p in "${plain[@]}"; do
    mapfile -t -O "${#provided[@]}" provided < <(depends "$p")
done

# Xvfb by tests/support/with-xvfb.sh, xwininfo and import by run.sh on the virtual display.
for tool in Xvfb xwininfo import; do
    path=$(command -v "$tool" || true)
    [ -n "$path" ] || { fail "$tool is not installed here, so its package cannot be checked"; continue; }
    owner=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
    [ -n "$owner" ] || { fail "no package owns $(readlink -f "$path")"; continue; }
    printf '%s\n' "${provided[@]}" | grep -qx "$owner" ||
        fail "$tool comes from $owner, which plain scripts/setup.sh does not install"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS: plain setup installs what a start without a display needs"
