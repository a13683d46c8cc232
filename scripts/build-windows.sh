#!/usr/bin/env bash
# Cross-builds the Windows saver (zafimu.scr) and its Windows-side tests with mingw-w64 (presets
# `windows-i686` and `windows-x86_64`, warnings as errors).
# Usage: scripts/build-windows.sh [i686|x86_64|all] [BUILD_DIR] [extra cmake arguments...]
# The default is all; each architecture builds into build-windows-<arch> unless BUILD_DIR is given
# (only with a single architecture).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
which_arch=${1:-all}
shift || true
case $which_arch in
  all) arches=(i686 x86_64) ;;
  i686 | x86_64) arches=("$which_arch") ;;
  *) echo "usage: $0 [i686|x86_64|all] [BUILD_DIR] [cmake arguments...]" >&2; exit 2 ;;
esac
custom_dir=
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  custom_dir=$1
  shift
fi
for arch in "${arches[@]}"; do
  build_dir=${custom_dir:-$here/build-windows-$arch}
  cmake -S "$here" --preset "windows-$arch" -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
done
