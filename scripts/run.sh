#!/usr/bin/env bash
# Installs what is needed, builds Pinlets and starts it in the notes folder (default ~/Pinlets,
# or the folder given as the first argument), where its note files live.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
notes_dir=${1:-"$HOME/Pinlets"}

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

# No display at all: run on a virtual one and show what it looks like.
for n in $(seq 90 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
echo "No display found: starting Pinlets on the virtual display :$n (Xvfb)."
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -dpi 96 > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
trap 'kill "$xvfb" 2> /dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

"$here/build/pinlets" &
program=$!
xdotool search --sync --onlyvisible --name '^Pinlets 2\.0$' > /dev/null 2>&1 &
finder=$!
( sleep 15; kill "$finder" 2> /dev/null ) &
wait "$finder" 2> /dev/null || true
sleep 0.5
shot="$notes_dir/pinlets-screenshot.png"
import -window root "$shot"
echo "Screenshot of the virtual display: $shot"
echo "Pinlets is running (process $program); press Ctrl-C to save the notes and stop it."
trap 'kill -TERM "$program" 2> /dev/null || true; wait "$program" 2> /dev/null || true; kill "$xvfb" 2> /dev/null || true' EXIT INT TERM
wait "$program"
