#!/usr/bin/env bash
# Draws the program's larger pictures and its icon set from the scalable masters in resources/,
# once, into files that are committed: the build and the program then need no SVG renderer.
# The 32-pixel pictures stay the XPM originals; the 32-pixel icon is their pixels as PNG.
#   scripts/render-pictures.sh          writes the files into resources/
#   scripts/render-pictures.sh --check  draws them afresh and says whether the committed ones
#                                       still match their masters (exit 1 when one does not)
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert and compare.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
res=$root/resources
mode=write
case "${1:-}" in
  --check) mode=check ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# A check that cannot draw says so with 77, which the test suite counts as skipped.
for tool in rsvg-convert convert compare; do
  command -v "$tool" >/dev/null && continue
  echo "$0: $tool is not installed (scripts/setup.sh --tests installs it)" >&2
  [[ $mode == check ]] && exit 77
  exit 3
done

out=$res
if [[ $mode == check ]]; then
  out=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-pictures.XXXXXXXX")
  trap 'rm -rf "$out"' EXIT
fi

# The file each picture is drawn into, then its master and size.
pictures=(
  "icons/16x16/org.pinlets.Pinlets.png notepad-16.svg 16"
  "icons/24x24/org.pinlets.Pinlets.png notepad-24.svg 24"
  "icons/32x32/org.pinlets.Pinlets.png notepad.xpm 32"
  "icons/48x48/org.pinlets.Pinlets.png notepad.svg 48"
  "icons/64x64/org.pinlets.Pinlets.png notepad.svg 64"
  "icons/128x128/org.pinlets.Pinlets.png notepad.svg 128"
  "icons/256x256/org.pinlets.Pinlets.png notepad.svg 256"
  "pushpin-64.png pushpin.svg 64"
  "pushpin-128.png pushpin.svg 128"
)

for entry in "${pictures[@]}"; do
  read -r file master size <<<"$entry"
  mkdir -p "$(dirname "$out/$file")"
  case "$master" in
    *.svg) rsvg-convert --width "$size" --height "$size" --format png "$res/$master" --output "$out/$file" ;;
    # No date chunks: the same pixels give the same bytes.
    *.xpm) convert "$res/$master" -strip -define png:exclude-chunks=date,time "PNG32:$out/$file" ;;
  esac
done
mkdir -p "$out/icons/scalable"
cp "$res/notepad.svg" "$out/icons/scalable/org.pinlets.Pinlets.svg"

[[ $mode == write ]] && exit 0

stale=0
for entry in "${pictures[@]}"; do
  read -r file _ <<<"$entry"
  # compare prints how many pixels differ; another renderer's version may move a few edge
  # pixels by a shade, which the fuzz allows.
  differ=$(compare -metric AE -fuzz 2% "$res/$file" "$out/$file" null: 2>&1) || true
  if [[ "$differ" != 0 ]]; then
    echo "resources/$file does not match its master ($differ pixels differ): run scripts/render-pictures.sh" >&2
    stale=1
  fi
done
if ! cmp -s "$res/notepad.svg" "$res/icons/scalable/org.pinlets.Pinlets.svg"; then
  echo "resources/icons/scalable/org.pinlets.Pinlets.svg is not resources/notepad.svg: run scripts/render-pictures.sh" >&2
  stale=1
fi
exit "$stale"
