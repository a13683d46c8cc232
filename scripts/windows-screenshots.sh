#!/usr/bin/env bash
# Takes the README's pictures of the Windows saver under Wine: the settings dialog and the preview
# (the still stretched over the whole screen, reduced to half size), both by the i686 build, on a
# private Xvfb display with a throw-away Wine prefix. The tests that take them are the UI tests
# (ctest --preset windows-i686 -L wine-ui); this only keeps their pictures.
# Usage: scripts/windows-screenshots.sh [DIR]   (default docs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-$here/docs}")
build=$here/build-windows-i686
bash "$here/scripts/build-windows.sh" i686
tools=$build/tests/windows
source "$here/tests/harness/wine-session.sh"
wine_session_start 24
bash "$here/tests/windows/ui_setup.sh" "$tools/url_recorder.exe"
bash "$here/tests/windows/ui_test.sh" "$tools/preview_test.exe" "$build/windows/zafimu.scr" \
  "$(winepath -w "$wine_session_dir/preview.bmp")"
bash "$here/tests/windows/ui_test.sh" "$tools/settings_test.exe" "$build/windows/zafimu.scr" \
  'C:\url_recorder.log' 932 "$(winepath -w "$wine_session_dir/settings-dialog.bmp")"
mkdir -p "$out"
png=(-strip -define png:exclude-chunks=date,time) # the same picture gives the same file
convert "$wine_session_dir/settings-dialog.bmp" "${png[@]}" "$out/settings-dialog.png"
convert "$wine_session_dir/preview.bmp" -sample 50% "${png[@]}" "$out/preview.png"
wine_session_stop
echo "wrote $out/settings-dialog.png and $out/preview.png"
