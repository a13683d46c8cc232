#!/usr/bin/env bash
# Configures (preset `native`) and builds the native tree: renderer, X11 saver, asset tools, tests
# and benchmarks, with warnings as errors.
# Usage: scripts/build-native.sh [BUILD_DIR] [extra cmake arguments...]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$here/build}
shift || true
cmake -S "$here" --preset native -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
