#!/bin/sh
# Runs a test command in a mount namespace of its own when root can make one, so that whatever
# the test mounts goes when it ends, however it ends. PINLETS_E2E_OWN_MOUNTS=1 tells the test
# that it may mount; otherwise the command runs as it is and such a test skips.
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    PINLETS_E2E_OWN_MOUNTS=1 exec unshare --mount --propagation private -- "$@"
fi
exec "$@"
