#!/usr/bin/env bash
# End-to-end tests of the Windows saver's preview, settings dialog and fallback painting under
# Wine, on a private Xvfb display with a throw-away prefix, under a Japanese and a Western locale.
# Usage: tests/windows/preview_settings_tests.sh [BUILD_DIR...] [--screenshots DIR]
#   BUILD_DIR   Windows builds to test, one after the other in the same prefix (default
#               build-windows-i686, built here when missing)
#   DIR         also write the README's screenshots there (settings-dialog.png, preview.png),
#               taken with the first build
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
builds=()
screenshots=
while [ $# -gt 0 ]; do
  case $1 in
    --screenshots) screenshots=$(realpath "$2"); shift 2 ;;
    *) builds+=("$(realpath "$1")"); shift ;;
  esac
done
if [ ${#builds[@]} -eq 0 ]; then
  builds=("$root/build-windows-i686")
  [ -f "${builds[0]}/windows/zafimu.scr" ] || bash "$root/scripts/build-windows.sh" i686 "${builds[0]}"
fi

source "$root/scripts/wine-session.sh"
wine_session_start 24
western=(env LANG=C.UTF-8 LC_ALL=C.UTF-8) # Wine's code page is then 1252
no_ddraw=(env "WINEDLLOVERRIDES=ddraw=d;mscoree,mshtml=")

# Without a window manager nobody draws window frames; Wine draws them itself when told to, so
# the screenshots show the caption.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1

# Stand-in handler for https addresses that records what it was asked to open. Wine 8 looks
# handlers up under HKLM only (HKEY_CLASSES_ROOT), not under HKCU\Software\Classes.
cp "${builds[0]}/tests/windows/url_recorder.exe" "$WINEPREFIX/drive_c/url_recorder.exe"
wine reg add 'HKLM\Software\Classes\https\shell\open\command' /ve \
  /d '"C:\url_recorder.exe" "%1"' /f >/dev/null 2>&1
recorder_log='C:\url_recorder.log'

# Where a test program writes a screenshot: only for the first build, only when asked.
bmp() {
  if [ -n "$screenshots" ] && [ "$build" = "${builds[0]}" ]; then
    winepath -w "$wine_session_dir/$1.bmp"
  fi
}

status=0
run() {
  echo "== $1"
  shift
  xdotool mousemove 512 384 # a pointer that moves would end a full-screen saver
  "$@" || status=1
  sleep 1 # let the saver's process end before the next test starts one
}

for build in "${builds[@]}"; do
  tools=$build/tests/windows
  saver=$(winepath -w "$build/windows/zafimu.scr")
  echo "== $(basename "$build")"
  run "painting (Japanese code page)" wine "$tools/window_painting_test.exe" "$saver"
  run "painting (code page 1252)" "${western[@]}" wine "$tools/window_painting_test.exe" "$saver"
  run "preview" wine "$tools/preview_test.exe" "$saver" $(bmp preview)
  run "settings dialog (Japanese code page)" \
    wine "$tools/settings_test.exe" "$saver" "$recorder_log" 932 $(bmp settings-dialog)
  run "settings dialog (code page 1252)" \
    "${western[@]}" wine "$tools/settings_test.exe" "$saver" "$recorder_log" 1252
  run "full screen without DirectDraw (Japanese code page)" \
    "${no_ddraw[@]}" wine "$tools/fallback_text_test.exe" "$saver"
  run "full screen without DirectDraw (code page 1252)" \
    "${no_ddraw[@]}" "${western[@]}" wine "$tools/fallback_text_test.exe" "$saver"
done

if [ -n "$screenshots" ]; then
  mkdir -p "$screenshots"
  png=(-strip -define png:exclude-chunks=date,time) # the same picture gives the same file
  convert "$wine_session_dir/settings-dialog.bmp" "${png[@]}" "$screenshots/settings-dialog.png"
  convert "$wine_session_dir/preview.bmp" -sample 50% "${png[@]}" "$screenshots/preview.png"
fi
wine_session_stop
exit $status
