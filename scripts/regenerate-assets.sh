#!/usr/bin/env bash
# Regenerates the committed assets after a change to their generators: the embedded picture,
# then (built with that picture) the preview still, the icon, the README's frame and its pictures
# of a picture of one's own (scripts/picture-examples.sh).
# Usage: scripts/regenerate-assets.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$here/build}
bash "$here/scripts/build-native.sh" "$build_dir"
"$build_dir/tools/picture_generator/zafimu-picture-generator" "$here/assets/embedded_picture.cpp"
cmake --build "$build_dir" --parallel "$(nproc)"
"$build_dir/tools/art/zafimu-preview-still" "$here/assets/preview.bmp"
"$build_dir/tools/art/zafimu-icon" "$here/assets/zafimu.ico"
mkdir -p "$here/docs"
"$build_dir/render/zafimu-render" --frames 10000 --png "$here/docs/frame-10000.png"
bash "$here/scripts/picture-examples.sh" "$build_dir"
