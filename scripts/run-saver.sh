#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and shows the animation.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build-native.sh" "$here/build"

out=$here/out
mkdir -p "$out"
"$here/build/render/zafimu-render" --frames 2000 --png "$out/zafimu-frame-2000.png"
echo "zafimu: rendered frame 2000 of the animation to $out/zafimu-frame-2000.png"
