#!/usr/bin/env bash
# Writes the benchmarks' ten notes into FOLDER: Note1.TXT..Note10.TXT of BYTES each (default
# 4096), lines of prose with CR LF breaks, the last two bytes the file's CR LF.
#   bench/make-ten-notes.sh FOLDER [BYTES]
set -euo pipefail
folder=$1
size=${2:-4096}
[[ $size =~ ^[0-9]+$ && $size -ge 2 ]] || { echo "$0: BYTES must be a number of at least 2" >&2; exit 2; }
for slot in $(seq 10); do
  line="Note $slot: remember the meeting at ten; milk, bread, tea and a caf"$'\xe9'" on the way."
  # The line doubled until it is long enough, then cut: a few copies of a long text, not one
  # append per line.
  LC_ALL=C awk -v line="$line" -v size="$size" 'BEGIN {
    text = line "\r\n"
    while (length(text) < size) text = text text
    printf "%s\r\n", substr(text, 1, size - 2)
  }' > "$folder/Note$slot.TXT"
done
