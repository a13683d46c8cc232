#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, then builds and tests every preset with
# warnings as errors, one stage after another through CTest (the workflow presets of
# CMakePresets.json), printing each stage's name, result and time; last, the machine guard checks
# that the tests left the device nodes, the repository's files and the invoking user's home alone.
# Ends with status 1 when any stage failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" # the presets (CMakePresets.json) are found in the current directory
bash scripts/install-deps.sh || exit 1
# The tests' unprivileged user belongs to the machine's set-up, made before the guard looks.
bash tests/harness/test-user.sh || exit 1
guard_dir=$(mktemp -d)
trap 'rm -rf "$guard_dir"' EXIT
bash tests/harness/machine-guard.sh start "$guard_dir" || exit 1
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export ZAFIMU_FUZZ_SECONDS=${ZAFIMU_FUZZ_SECONDS:-20}
passed=0 failed=0 failed_names=()

stage() { # name description command...
  local name=$1 description=$2 started=$SECONDS
  shift 2
  echo "== stage $name: $description"
  if "$@"; then
    passed=$((passed + 1))
    echo "== stage $name: passed in $((SECONDS - started)) s"
  else
    failed=$((failed + 1))
    failed_names+=("$name")
    echo "== stage $name: FAILED in $((SECONDS - started)) s"
  fi
}

stage native "renderer, X11 saver, tools and benchmarks; unit, end-to-end and X11 tests" \
  cmake --workflow --preset native
stage sanitizers "the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  cmake --workflow --preset sanitizers
stage fuzz "$ZAFIMU_FUZZ_SECONDS s of libFuzzer on each fuzz target" \
  cmake --workflow --preset fuzz
stage windows-i686 "zafimu.scr for i686: Windows-side, end-to-end and UI tests under Wine" \
  cmake --workflow --preset windows-i686
stage windows-x86_64 "zafimu.scr for x86_64: Windows-side, end-to-end and UI tests under Wine" \
  cmake --workflow --preset windows-x86_64
stage web "the browser page: Emscripten build, the renderer's frames and the page in chromium" \
  cmake --workflow --preset web
stage release "the Debian package and the Windows download, built, checked and reproduced" \
  cmake --workflow --preset release
stage machine-guard "device nodes, the repository's files and the home are as they were" \
  bash tests/harness/machine-guard.sh check "$guard_dir"

echo "stages: $passed passed, $failed failed${failed_names[*]:+ (${failed_names[*]})}"
[ "$failed" = 0 ]
