#!/usr/bin/env bash
# Builds the Windows saver for i686 and x86_64 and tests it under Wine on a private Xvfb display:
# Windows-side unit tests through CTest, then the end-to-end tests of tests/windows/saver_e2e.py
# and, for the enlargement, tests/windows/saver_scale_e2e.py.
# Expects the native build (build/render/zafimu-render); builds it when missing.
# Usage: scripts/test-windows.sh                      everything
#        scripts/test-windows.sh --unit [CTEST ARGS]  only the unit tests, e.g. --unit -R FrameCycle
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# The Windows-side unit tests of both builds through CTest, in the running Wine session.
unit_tests() { # extra ctest arguments...
  # The first Wine program of a session starts Wine's helper processes, which hold its output
  # open until the server ends; CTest would wait for them after every test. So a server that
  # stays, with the helpers started here, outside CTest, and ended after the tests.
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  local arch result=0
  for arch in i686 x86_64; do
    (cd "$here" && ctest --preset "windows-$arch" "$@") || result=1
  done
  wineserver -k
  wineserver -w
  return $result
}

if [ "${1:-}" = --unit ]; then
  shift
  bash "$here/scripts/build-windows.sh" all
  source "$here/scripts/wine-session.sh"
  wine_session_start 24
  status=0
  unit_tests "$@" || status=1
  wine_session_stop
  exit $status
fi

render=$here/build/render/zafimu-render
[ -x "$render" ] || bash "$here/scripts/build-native.sh" "$here/build"
bash "$here/scripts/build-windows.sh" all
# The i686 saver must load on Windows 95: subsystem 4.0 and nothing but system DLLs.
pe_facts=$(i686-w64-mingw32-objdump -p "$here/build-windows-i686/windows/zafimu.scr")
subsystem=$(awk '/MajorSubsystemVersion/{a=$2} /MinorSubsystemVersion/{b=$2} END{print a"."b}' \
  <<<"$pe_facts")
dlls=$(awk '/DLL Name:/{print toupper($3)}' <<<"$pe_facts" | sort | tr '\n' ' ')
echo "i686 zafimu.scr: subsystem version $subsystem, imports from $dlls"
[ "$subsystem" = 4.0 ] || { echo "FAIL: subsystem version $subsystem, not 4.0" >&2; exit 1; }
for dll in $dlls; do
  case $dll in
    ADVAPI32.DLL | GDI32.DLL | KERNEL32.DLL | MSVCRT.DLL | SHELL32.DLL | USER32.DLL | WINMM.DLL) ;;
    *) echo "FAIL: zafimu.scr imports $dll" >&2; exit 1 ;;
  esac
done
# Nor any of the monitor functions that Windows 95's USER32 lacks.
monitor_functions='MonitorFrom(Point|Rect|Window)|GetMonitorInfo[AW]|EnumDisplay(Monitors|Devices[AW])'
if newer=$(grep -owE "$monitor_functions" <<<"$pe_facts"); then
  echo "FAIL: zafimu.scr imports $(echo $newer)" >&2
  exit 1
fi

source "$here/scripts/wine-session.sh"
wine_session_start 24
status=0
unit_tests || status=1

e2e() {
  local arch=$1
  shift
  python3 "$here/tests/windows/saver_e2e.py" "$@" --render "$render" \
    --scr "$here/build-windows-$arch/windows/zafimu.scr" \
    --tools "$here/build-windows-$arch/tests/windows" || status=1
}
echo "== i686 saver at 32 bits per pixel"
e2e i686 display --depth 24
e2e i686 shell
e2e i686 password
echo "== x86_64 saver at 32 bits per pixel"
e2e x86_64 display --depth 24
echo "== 16 bits per pixel"
wine_session_set_depth 16
e2e i686 display --depth 16
echo "== 8 bits per pixel"
wine_session_set_depth 8
e2e i686 display --depth 8
echo "== a 600x400 screen, smaller than the frame"
wine_session_screen=600x400
wine_session_set_depth 24
e2e i686 small
echo "== two monitors (Xephyr with Xinerama), the primary one larger, then smaller"
wine_session_screen=1024x768
wine_session_set_depth 24
for heads in "1024x768 800x600" "800x600 1024x768"; do
  wine_session_two_heads $heads
  e2e i686 monitors
  wine_session_one_head
done

# The enlargement asked for in the registry (tests/windows/saver_scale_e2e.py runs the cases of
# its table that are made for the primary monitor it finds).
scale_e2e() {
  local arch=$1
  shift
  python3 "$here/tests/windows/saver_scale_e2e.py" "$@" --render "$render" \
    --scr "$here/build-windows-$arch/windows/zafimu.scr" \
    --tools "$here/build-windows-$arch/tests/windows" --registry-files "$here/windows" || status=1
}
echo "== the enlargement: 1920x1080, 3840x2160 and 1024x768 at 32 bits per pixel"
for screen in 1920x1080 3840x2160 1024x768; do
  wine_session_screen=$screen
  wine_session_set_depth 24
  scale_e2e i686 --depth 24
done
echo "== the enlargement: the x86_64 saver, and 16 and 8 bits per pixel"
wine_session_screen=1920x1080
wine_session_set_depth 24
scale_e2e x86_64 --depth 24 --only-on
for depth in 16 8; do
  wine_session_set_depth $depth
  scale_e2e i686 --depth $depth --only-on
done
echo "== the enlargement on two monitors fits the primary one"
wine_session_screen=1024x768
wine_session_set_depth 24
for heads in "1920x1080 1024x768" "1024x768 1920x1080"; do
  wine_session_two_heads $heads
  scale_e2e i686 --only-on
  wine_session_one_head
done
wine_session_stop
exit $status
