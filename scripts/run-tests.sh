#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds every front end with warnings as
# errors and runs all tests. Any failing stage stops the run with a non-zero status.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
stages_passed=0

stage() { # title command...
    local title=$1
    shift
    echo "== $title"
    local started=$SECONDS
    "$@"
    stages_passed=$((stages_passed + 1))
    echo "== $title: passed in $((SECONDS - started)) s"
}

native_tests() {
    bash "$here/scripts/build-native.sh" "$here/build"
    ctest --test-dir "$here/build" --output-on-failure --parallel "$(nproc)"
}

sanitizer_tests() {
    bash "$here/scripts/build-native.sh" "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    ctest --test-dir "$here/build-sanitize" --output-on-failure --parallel "$(nproc)" -L unit
}

stage "native build and tests" native_tests
stage "native tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitizer_tests
stage "command-line fuzzing (libFuzzer, AddressSanitizer)" \
    bash "$here/scripts/fuzz-command-line.sh" 20
stage "step fuzzing: the program's frames against the reference frames (libFuzzer)" \
    bash "$here/scripts/fuzz-step.sh" 20
stage "Windows saver: cross builds, Windows-side tests and end-to-end tests under Wine" \
    bash "$here/scripts/test-windows.sh"
stage "Windows saver: preview, settings dialog and fallback texts under Wine" \
    bash "$here/tests/windows/preview_settings_tests.sh" "$here/build-windows-i686" \
    "$here/build-windows-x86_64"

echo "stages: $stages_passed passed, 0 failed"
