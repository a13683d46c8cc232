#!/usr/bin/env bash
# Builds the step's differential fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it: the program's frames against the reference frames.
# Usage: scripts/fuzz-step.sh [SECONDS] [BUILD_DIR] [libFuzzer options...]   (default 30 s,
# build-fuzz). New inputs go to BUILD_DIR/step-corpus; tests/fuzz/step_corpus holds the seeds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build_dir=${2:-$here/build-fuzz}
shift $(($# < 2 ? $# : 2))
mkdir -p "$build_dir/step-corpus"
clang++ -std=c++17 -O2 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$here" "$here/tests/fuzz/step_fuzz.cpp" "$here/tests/core/reference_step.cpp" \
  "$here"/core/{particle_world,flow_map,marker_palette,world_setup,particle_step,frame,pixel_encoding}.cpp \
  -o "$build_dir/step_fuzz"
"$build_dir/step_fuzz" -max_total_time="$seconds" -timeout=20 -max_len=160 -rss_limit_mb=4096 \
  -print_final_stats=1 "$@" "$build_dir/step-corpus" "$here/tests/fuzz/step_corpus" 2>&1 |
  tail -14
