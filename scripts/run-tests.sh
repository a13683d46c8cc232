#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds every front end with warnings as
# errors and runs all tests; then checks that the tests left the machine outside temporary
# folders as it was. Any failing stage stops the run with a non-zero status.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here" # the presets (CMakePresets.json) are found in the current directory
bash "$here/scripts/install-deps.sh"
# The tests' unprivileged user belongs to the machine's set-up, made before the guard looks.
bash "$here/scripts/test-user.sh"
guard_dir=$(mktemp -d)
guard_checked=
finish() {
    local status=$?
    if [ "$status" != 0 ] && [ -z "$guard_checked" ]; then
        echo "== the machine after the failed stage"
        bash "$here/scripts/machine-guard.sh" check "$guard_dir" || true
    fi
    rm -rf "$guard_dir"
}
trap finish EXIT
bash "$here/scripts/machine-guard.sh" start "$guard_dir"
export ZAFIMU_GUARD_PACKAGE_PATHS=$guard_dir/package-paths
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
    ctest --preset native --parallel "$(nproc)"
}

sanitizer_tests() {
    cmake --preset sanitizers >/dev/null
    cmake --build --preset sanitizers --parallel "$(nproc)"
    ctest --preset sanitizers --parallel "$(nproc)"
}

stage "native build and tests" native_tests
stage "native tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitizer_tests
stage "fuzzing (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)" \
    bash "$here/scripts/fuzz.sh" 20
stage "Windows saver: cross builds, Windows-side tests and end-to-end tests under Wine" \
    bash "$here/scripts/test-windows.sh"
stage "Windows saver: preview, settings dialog and fallback texts under Wine" \
    bash "$here/tests/windows/preview_settings_tests.sh" "$here/build-windows-i686" \
    "$here/build-windows-x86_64"
stage "browser page: Emscripten build, the renderer's frames and the page's behaviour in chromium" \
    cmake --workflow --preset web

stage "Release artefacts: Debian package (lintian, install, XScreenSaver, purge), Windows zip under Wine, reproducible builds" \
    bash "$here/scripts/test-release.sh"

guard_checked=1
stage "the machine outside temporary folders is as it was" \
    bash "$here/scripts/machine-guard.sh" check "$guard_dir"

echo "stages: $stages_passed passed, 0 failed"
