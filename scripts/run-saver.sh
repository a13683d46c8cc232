#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and shows the animation: on a desktop
# (DISPLAY set) the saver opens in a window; without one, a short animated GIF and a still frame
# are rendered into out/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build-native.sh" "$here/build"

if [ -n "${DISPLAY:-}" ]; then
    echo "zafimu: showing the saver in a window on $DISPLAY (q or Escape ends it)"
    exec "$here/build/x11/zafimu" "$@"
fi

out=$here/out
mkdir -p "$out"
"$here/build/render/zafimu-render" --frames 900 --every 6 --gif "$out/zafimu.gif"
"$here/build/render/zafimu-render" --frames 2000 --png "$out/zafimu-frame-2000.png"
echo "zafimu: no display (DISPLAY is not set), so the animation was rendered instead:"
echo "  $out/zafimu.gif              frames 1 to 900 as an animated GIF (15 seconds)"
echo "  $out/zafimu-frame-2000.png   frame 2000 as a still"
