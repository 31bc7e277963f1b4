#!/usr/bin/env bash
# A note deleted on a volume other than the home's goes to that volume's own trash. Mounts a
# small volume in a mount namespace of its own, so that the mount goes with the test however
# it ends, and runs the trash test's volume rows on it. Needs root; exits 77 (skipped) otherwise.
set -euo pipefail
test=$1

if [[ $(id -u) != 0 ]]; then
  echo "skip: only root can mount a volume for the test"
  exit 77
fi
if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "skip: no mount namespace can be made here"
  exit 77
fi
volume=$(mktemp -d "$PWD/trash-volume-XXXXXX")
trap 'rmdir "$volume"' EXIT
unshare --mount --propagation private -- sh -c \
  'mount -t tmpfs -o size=1m,mode=0755 pinlets-trash "$1" && PINLETS_TRASH_VOLUME="$1" exec "$2" volumeTrash' \
  sh "$volume" "$test"
