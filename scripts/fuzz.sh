#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (preset `fuzz`: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each from its seeds for SECONDS, as many at once as there
# are cores.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (default 30 s, every target)
# `ctest --preset fuzz -N` lists the targets; a crashing input is left in
# build-fuzz/tests/fuzz/TARGET.run/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" # the presets (CMakePresets.json) are found in the current directory
seconds=${1:-30}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)"
only=()
if [ $# -gt 0 ]; then
  only=(--tests-regex "^($(IFS='|'; echo "$*"))\$")
fi
ZAFIMU_FUZZ_SECONDS=$seconds ctest --preset fuzz --parallel "$(nproc)" "${only[@]}"
