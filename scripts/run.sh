#!/usr/bin/env bash
# Installs what building and running need, builds Pinlets and starts it. The notes live in the
# per-user data folder, $XDG_DATA_HOME/pinlets (by default ~/.local/share/pinlets), as when the
# desktop's menu starts it, or in the folder given as the first argument.
#   scripts/run.sh [NOTES-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# The second half of a start without a display, run again on the virtual display once it is up:
# run.sh --on-virtual-display NOTES-FOLDER PROGRAM; the screenshot is PROGRAM's folder's
# screenshot.png (build/screenshot.png).
if [ "${1:-}" = --on-virtual-display ]; then
  echo "The virtual display is $DISPLAY."
  "$3" --folder "$2" &
  program=$!
  trap 'kill -TERM "$program" 2> /dev/null || true; wait "$program" 2> /dev/null || true' EXIT INT TERM
  for _ in $(seq 150); do
    xwininfo -root -tree 2> /dev/null | grep -q '"Pinlets 2\.0"' && break
    kill -0 "$program" 2> /dev/null || break
    sleep 0.1
  done
  # The window is mapped; give it a moment to draw before the picture is taken.
  sleep 0.5
  # The picture goes beside the build, never into the notes folder, which holds only the notes.
  if command -v import > /dev/null; then
    shot="$(dirname "$3")/screenshot.png"
    import -window root "$shot"
    echo "Screenshot of the virtual display: $shot"
  else
    echo "No screenshot: ImageMagick's import is not installed (scripts/setup.sh installs it)."
  fi
  echo "Pinlets is running (process $program); press Ctrl-C to save the notes and stop it."
  wait "$program"
  exit
fi

"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" > /dev/null
cmake --build "$here/build" --target pinlets -j "$(nproc)" > /dev/null

# The program started from its build folder finds the help file the build keeps there, so
# nothing needs installing.
if [ $# -ge 1 ]; then
  notes_dir=$1
  options=(--folder "$notes_dir")
else
  data_home=${XDG_DATA_HOME:-}
  [[ "$data_home" == /* ]] || data_home=$HOME/.local/share
  notes_dir=$data_home/pinlets
  options=(--user-folder)
fi
echo "Pinlets keeps its notes in $notes_dir"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/pinlets" "${options[@]}"
fi

# No display at all: run on a private virtual one (the same Xvfb start the tests use) and show
# what it looks like.
echo "No display found: starting Pinlets on a virtual display (Xvfb)."
exec "$here/tests/support/with-xvfb.sh" "$here/scripts/run.sh" --on-virtual-display "$notes_dir" "$here/build/pinlets"
