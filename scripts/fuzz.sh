#!/usr/bin/env bash
# Builds the command-line fuzz target with clang (libFuzzer, AddressSanitizer) and runs it.
# Usage: scripts/fuzz-command-line.sh [SECONDS] [BUILD_DIR]   (default 30 s, build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build_dir=${2:-$here/build-fuzz}
mkdir -p "$build_dir/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$here" "$here/tests/fuzz/command_line_fuzz.cpp" "$here/windows/command_line.cpp" \
  -o "$build_dir/command_line_fuzz"
# Seeds: the forms Windows and users give.
for seed in '1zafimu.scr /s' '0"C:\Program Files\z.scr" /p 1234' '1z.scr /a 99' '0z /c:12' '0"x'; do
  printf '%s' "$seed" >"$build_dir/corpus/$(printf '%s' "$seed" | md5sum | cut -c1-12)"
done
"$build_dir/command_line_fuzz" -max_total_time="$seconds" -timeout=5 -max_len=256 \
  -print_final_stats=1 "$build_dir/corpus" 2>&1 | tail -12
