#!/usr/bin/env bash
# Runs one built libFuzzer target for a bounded time over its seed corpus (corpus/NAME). Fails
# on a crash, a sanitizer report or a broken promise.
# Usage: run.sh TARGET NAME SECONDS [LIBFUZZER OPTIONS...]   (NAME: codec or notetext)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ $# -ge 3 ]] || { echo "usage: $0 TARGET NAME SECONDS [OPTIONS...]" >&2; exit 2; }
target=$1 name=$2 seconds=$3
shift 3

# New inputs and any crash go to a scratch folder; the committed seeds are only read.
work=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-fuzz.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
# A crash exits 1, never 77, which CTest could take for a skip.
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -error_exitcode=1 -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus" "$here/corpus/$name"
