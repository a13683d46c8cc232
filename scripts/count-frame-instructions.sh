#!/usr/bin/env bash
# Instructions per frame, counted by callgrind as the difference between two renders of
# different lengths, so that start-up and set-up cancel out.
# Usage: scripts/count-frame-instructions.sh [BPP] [FIRST_FRAMES] [SECOND_FRAMES]
# RENDER names another zafimu-render to measure (default: build/render/zafimu-render).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bpp=${1:-32}
first=${2:-1000}
second=${3:-1100}
render=${RENDER:-$here/build/render/zafimu-render}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out.$1" \
        "$render" --bpp "$bpp" --frames "$1" >/dev/null 2>"$work/log.$1"
    grep -E '^summary:|^totals:' "$work/out.$1" | head -n 1 | awk '{print $2}'
}
a=$(count "$first")
b=$(count "$second")
echo "bpp $bpp: $(( (b - a) / (second - first) )) instructions per frame" \
     "(frames $first..$second, $a -> $b)"
