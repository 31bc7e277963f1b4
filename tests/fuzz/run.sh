#!/usr/bin/env bash
# Builds the codec's fuzz target with clang and runs it for a bounded time over the seed
# corpus. Fails on a crash, a sanitizer report or a broken round trip.
# Usage: run.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD_DIR [SECONDS]}
seconds=${2:-25}

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# New inputs and any crash go to a scratch folder; the committed seeds are only read.
work=$(mktemp -d "${TMPDIR:-/tmp}/pinlets-fuzz.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$build/fuzz_codec" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -error_exitcode=1 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$here/corpus"
