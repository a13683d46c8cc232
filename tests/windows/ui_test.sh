#!/usr/bin/env bash
# Runs one of the preview, settings or painting test programs under Wine in the running session
# (tests/harness/wine-session.sh run), with the saver's path as Wine names it, then waits until the
# saver it started has ended, so that the next test starts alone.
# Usage: ui_test.sh [--western] [--no-directdraw] TEST_PROGRAM ZAFIMU_SCR [ARGUMENTS...]
#   --western        code page 1252 (a Western locale) instead of the session's 932
#   --no-directdraw  Wine refuses to load ddraw.dll into the test and the saver it starts
set -euo pipefail
source "$(dirname "$0")/../harness/harness.sh"
while [ $# -gt 0 ]; do
  case $1 in
    --western) export LANG=C.UTF-8 LC_ALL=C.UTF-8; shift ;;
    --no-directdraw) export WINEDLLOVERRIDES="ddraw=d;$WINEDLLOVERRIDES"; shift ;;
    *) break ;;
  esac
done
program=$1 scr=$2
shift 2
xdotool mousemove 512 384 # a pointer that moves would end a full-screen saver
status=0
wine "$program" "$(winepath -w "$scr")" "$@" || status=$?

# The savers of this session (by its prefix) that still run: Wine processes, whose command line
# starts with the Windows path of the program.
session_savers() {
  local pid
  for pid in $(pgrep -f '^[A-Za-z]:\\.*zafimu\.scr' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
    fi
  done
}
no_saver() { [ -z "$(session_savers)" ]; }
wait_until 10 no_saver || fail "the saver still runs after the test: $(session_savers)"
exit $status
