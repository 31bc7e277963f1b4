#!/usr/bin/env bash
# Runs a command on the current X display after setting the desktop's Xft.dpi in the root
# window's resources, as a desktop's settings do for a high-resolution screen (what xrdb
# would write; xprop is at hand where xrdb is not).
#   with-xft-dpi.sh DPI COMMAND [ARGS...]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 DPI COMMAND [ARGS...]" >&2; exit 2; }
dpi=$1
shift
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"$'\n'
exec "$@"
