#!/usr/bin/env bash
# Writes the benchmarks' ten notes into FOLDER: Note1.TXT..Note10.TXT of 4 KB each, lines of
# prose with CR LF breaks, the last two bytes the file's CR LF.
#   bench/make-ten-notes.sh FOLDER
set -euo pipefail
for slot in $(seq 10); do
  line="Note $slot: remember the meeting at ten; milk, bread, tea and a caf"$'\xe9'" on the way."
  text=""
  while [ ${#text} -lt 4200 ]; do text+="$line"$'\r\n'; done
  printf '%s\r\n' "${text:0:4094}" > "$1/Note$slot.TXT"
done
