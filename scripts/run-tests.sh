#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds every front end with warnings as
# errors and runs all tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"

echo "== native build and tests"
bash "$here/scripts/build-native.sh" "$here/build"
ctest --test-dir "$here/build" --output-on-failure --parallel "$(nproc)"

echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash "$here/scripts/build-native.sh" "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
ctest --test-dir "$here/build-sanitize" --output-on-failure --parallel "$(nproc)" -L unit

echo "== Windows saver: cross builds, Windows-side tests and end-to-end tests under Wine"
bash "$here/scripts/test-windows.sh"

echo "== Windows saver: preview, settings dialog and fallback texts under Wine"
bash "$here/tests/windows/preview_settings_tests.sh" "$here/build-windows-i686" \
  "$here/build-windows-x86_64"

echo "== command-line fuzzing (libFuzzer, AddressSanitizer)"
bash "$here/scripts/fuzz-command-line.sh" 20
