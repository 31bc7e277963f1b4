#!/usr/bin/env bash
# Installs the build into a staging folder and starts it through its desktop entry on a
# private display (desktop_launch.sh).
# Usage: launch_staged.sh SOURCE-DIR BUILD-DIR
set -uo pipefail
src=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-launch-stage.XXXXXXXX")
trap 'rm -rf "$tmp"' EXIT
. "$src/tests/package/common.sh"
stage "$2" "$tmp/root"
bash "$src/tests/support/with-xvfb.sh" bash "$src/tests/package/desktop_launch.sh" "$src" "$tmp/root"
