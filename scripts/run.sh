#!/usr/bin/env bash
# Installs what is needed, builds Pinlets and starts it in the notes folder (default ~/Pinlets,
# or the folder given as the first argument), where its note files live.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
notes_dir=${1:-"$HOME/Pinlets"}

# The second half of a start without a display, run again on the virtual display once it is up:
# run.sh --on-virtual-display NOTES-FOLDER PROGRAM
if [ "${1:-}" = --on-virtual-display ]; then
  cd "$2"
  echo "The virtual display is $DISPLAY."
  "$3" &
  program=$!
  trap 'kill -TERM "$program" 2> /dev/null || true; wait "$program" 2> /dev/null || true' EXIT INT TERM
  timeout 15 xdotool search --sync --onlyvisible --name '^Pinlets 2\.0$' > /dev/null 2>&1 || true
  # The window is mapped; give it a moment to draw before the picture is taken.
  sleep 0.5
  shot="$2/pinlets-screenshot.png"
  import -window root "$shot"
  echo "Screenshot of the virtual display: $shot"
  echo "Pinlets is running (process $program); press Ctrl-C to save the notes and stop it."
  wait "$program"
  exit
fi

"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_INSTALL_PREFIX="$here/build/prefix" > /dev/null
cmake --build "$here/build" --target pinlets -j "$(nproc)" > /dev/null
cmake --install "$here/build" > /dev/null

mkdir -p "$notes_dir"
cd "$notes_dir"
echo "Pinlets keeps its notes in $notes_dir"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/pinlets"
fi

# No display at all: run on a private virtual one (the same Xvfb start the tests use) and show
# what it looks like.
echo "No display found: starting Pinlets on a virtual display (Xvfb)."
exec "$here/tests/support/with-xvfb.sh" "$here/scripts/run.sh" --on-virtual-display "$PWD" "$here/build/pinlets"
