#!/usr/bin/env bash
# Who may write a note file is the system's decision: an unprivileged user writes a shared note
# through a supplementary group, and a file that group may only read stays as it is.
# Needs root to become that user; exits 77 (skipped) otherwise.
set -euo pipefail
probe=$(realpath "$1")

if [[ $(id -u) != 0 ]]; then
  echo "skip: only root can drop to an unprivileged user with a supplementary group"
  exit 77
fi
command -v setpriv >/dev/null || { echo "skip: setpriv is missing"; exit 77; }

shared_gid=4242 # any group "nobody" is not in
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
notes=$tmp/notes
mkdir "$notes"
chown "root:$shared_gid" "$notes"
chmod 770 "$notes"
printf 'shared\r\n' >"$notes/Note1.TXT"
chown "root:$shared_gid" "$notes/Note1.TXT"
chmod 660 "$notes/Note1.TXT"
printf 'group may read\r\n' >"$notes/Note2.TXT"
chown "root:$shared_gid" "$notes/Note2.TXT"
chmod 640 "$notes/Note2.TXT"
printf 'secret\r\n' >"$notes/Note3.TXT"
chown nobody:nogroup "$notes/Note3.TXT"
chmod 200 "$notes/Note3.TXT"

failed=0
check() { # name expected actual
  if [[ $2 == "$3" ]]; then
    echo "ok - $1"
  else
    printf 'FAIL - %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failed=1
  fi
}
as_member() { (cd "$notes" && setpriv --reuid=nobody --regid=nogroup --groups="$shared_gid" "$@") || true; }
as_outsider() { (cd "$notes" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$@") || true; }
bytes() { od -An -c "$1" | tr -s ' '; }

check "a group member writes the shared note" "written" "$(as_member "$probe" write Note1.TXT $'by nobody\r\n')"
check "the shared note holds the new text" "$(printf 'by nobody\r\n' | od -An -c | tr -s ' ')" "$(bytes "$notes/Note1.TXT")"
check "the shared note keeps its mode and group" "660 $shared_gid" "$(stat -c '%a %g' "$notes/Note1.TXT")"
check "a file the group may only read is read-only" "failed ReadOnly 0" "$(as_member "$probe" write Note2.TXT $'x\r\n')"
check "the group's read-only file is unchanged" "$(printf 'group may read\r\n' | od -An -c | tr -s ' ')" "$(bytes "$notes/Note2.TXT")"
check "a write-only file cannot be read" "Unreadable " "$(as_member "$probe" read Note3.TXT)"
check "a write-only file is not written over" "failed Unreadable 0" "$(as_member "$probe" write Note3.TXT $'x\r\n')"
check "the write-only file is unchanged" "$(printf 'secret\r\n' | od -An -c | tr -s ' ')" "$(bytes "$notes/Note3.TXT")"
check "without the group the folder is closed" "failed System 13" "$(as_outsider "$probe" write Note1.TXT $'x\r\n')"
check "no temporary file is left" "Note1.TXT Note2.TXT Note3.TXT" "$(cd "$notes" && ls -A | tr '\n' ' ' | sed 's/ $//')"
exit "$failed"
