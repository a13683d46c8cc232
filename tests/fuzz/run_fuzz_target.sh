#!/usr/bin/env bash
# Runs one libFuzzer target for ZAFIMU_FUZZ_SECONDS (default 20) from its seeds and prints the
# final statistics, or the end of the report when it found a fault.
# Usage: run_fuzz_target.sh FUZZER SEED_DIR WORK_DIR [libFuzzer flags...]
# New inputs go to WORK_DIR/corpus (kept for the next run), crashing inputs to WORK_DIR.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
shift 3
mkdir -p "$work/corpus"
corpora=("$work/corpus")
[ -d "$seeds" ] && corpora+=("$seeds")
status=0
"$fuzzer" -max_total_time="${ZAFIMU_FUZZ_SECONDS:-20}" -timeout=5 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "${corpora[@]}" >"$work/fuzz.log" 2>&1 || status=$?
if [ $status -eq 0 ]; then
  tail -n 12 "$work/fuzz.log"
else
  tail -n 60 "$work/fuzz.log"
fi
exit $status
