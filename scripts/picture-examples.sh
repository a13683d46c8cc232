#!/usr/bin/env bash
# Draws the README's pictures of "Your own picture": an image (a sample that the project's own
# tool draws, tools/sample_images, so it ships under the project's licence), the picture that
# zafimu-render makes of it, and frame 10,000 of the stream that picture shapes.
# Usage: scripts/picture-examples.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$here/build}
cmake -S "$here" --preset native -B "$build_dir" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target zafimu-render zafimu-sample-image
image=$here/docs/own-picture-image.png
"$build_dir/tools/sample_images/zafimu-sample-image" illustration "$image"
"$build_dir/render/zafimu-render" --picture "$image" \
    --picture-png "$here/docs/own-picture-picture.png" \
    --frames 10000 --png "$here/docs/own-picture-frame.png"
