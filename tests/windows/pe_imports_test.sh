#!/usr/bin/env bash
# The i686 saver loads on Windows 95: PE subsystem version 4.0, imports from system DLLs only, and
# none of the monitor functions that Windows 95's USER32 lacks.
# Usage: pe_imports_test.sh ZAFIMU_SCR
set -euo pipefail
source "$(dirname "$0")/../harness/harness.sh"
pe_facts=$(i686-w64-mingw32-objdump -p "$1")
subsystem=$(awk '/MajorSubsystemVersion/{a=$2} /MinorSubsystemVersion/{b=$2} END{print a"."b}' \
  <<<"$pe_facts")
dlls=$(awk '/DLL Name:/{print toupper($3)}' <<<"$pe_facts" | sort | tr '\n' ' ')
echo "zafimu.scr: subsystem version $subsystem, imports from $dlls"
[ "$subsystem" = 4.0 ] || fail "expected subsystem version 4.0, saw $subsystem"
for dll in $dlls; do
  case $dll in
    ADVAPI32.DLL | GDI32.DLL | KERNEL32.DLL | MSVCRT.DLL | SHELL32.DLL | USER32.DLL | WINMM.DLL) ;;
    *) fail "expected imports from system DLLs only, saw $dll" ;;
  esac
done
monitor_functions='MonitorFrom(Point|Rect|Window)|GetMonitorInfo[AW]|EnumDisplay(Monitors|Devices[AW])'
if newer=$(grep -owE "$monitor_functions" <<<"$pe_facts"); then
  fail "expected no monitor function, saw $(echo $newer)"
fi
pass "subsystem 4.0, system DLLs only, no monitor function"
