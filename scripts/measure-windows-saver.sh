#!/usr/bin/env bash
# Measures zafimu.scr under Wine on an Xvfb of its own (by default 1024x768, 32 bits per pixel):
# frames per second, by finding the frames shown at the start and at the end in the animation,
# and the saver's CPU. A measurement to report, not a test. Needs the native and the Windows
# builds. With a MULTIPLE the saver shows the frame enlarged that many times (the Scale value in
# the registry), which must fit the screen.
# Usage: scripts/measure-windows-saver.sh [i686|x86_64] [SECONDS] [WIDTHxHEIGHT] [MULTIPLE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-i686} seconds=${2:-30} screen=${3:-1024x768} multiple=${4:-}
source "$here/tests/harness/wine-session.sh"
wine_session_start 24 "$screen"
PYTHONDONTWRITEBYTECODE=1 python3 "$here/tests/windows/e2e/measure_saver.py" --seconds "$seconds" \
  --render "$here/build/render/zafimu-render" --scr "$here/build-windows-$arch/windows/zafimu.scr" \
  --tools "$here/build-windows-$arch/tests/windows" ${multiple:+--multiple "$multiple"}
wine_session_stop
