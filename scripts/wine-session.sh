#!/usr/bin/env bash
# Shared Wine test harness: a throw-away Wine prefix and a private Xvfb display
# (scripts/x-servers.sh) for one test run. Source it, then:
#   wine_session_start [DEPTH]     Xvfb 1024x768 at DEPTH (default 24) + fresh prefix
#   wine_session_set_depth DEPTH   restarts Xvfb at another depth (on a new display), same prefix
#   wine_session_two_heads W1xH1 W2xH2
#                                  a two-monitor desktop: Xephyr with Xinerama inside the Xvfb,
#                                  heads side by side from the left, the first one primary
#   wine_session_one_head          back to the Xvfb alone
#   wine_session_stop              ends Wine, Xephyr and Xvfb, removes the prefix
# Every server picks a free display number itself (-displayfd), so sessions never share a display.
# It exports DISPLAY, WINEPREFIX, WINEDEBUG and a Japanese locale (Wine's code page is then 932).
# wine_session_stop is registered on EXIT; callers that set their own EXIT trap must call it.
source "$(dirname "${BASH_SOURCE[0]}")/x-servers.sh"

wine_session_screen=${wine_session_screen:-1024x768}

wine_session_start_xvfb() {
  xvfb_start "$wine_session_dir" "${wine_session_screen}x$1"
}

wine_session_two_heads() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  xephyr_two_heads_start "$wine_session_dir" "$1" "$2" || return 1
  # Xephyr's RandR knows one output only; Wine takes the monitors from Xinerama without it. The
  # X11 driver reads the setting when it starts, so Wine starts afresh after it.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_session_one_head() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -n "$xephyr_pid" ]; then
    xephyr_stop
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}

wine_session_start() {
  local depth=${1:-24}
  wine_session_dir=$(mktemp -d "${TMPDIR:-/tmp}/zafimu-wine.XXXXXX")
  trap wine_session_stop EXIT
  export WINEPREFIX=$wine_session_dir/prefix
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko download prompts in a throw-away prefix.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  wine_session_start_xvfb "$depth" || return 1
  wineboot -i >"$wine_session_dir/wineboot.log" 2>&1
  # A crashing test program must end, not wait in a crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1
  wineserver -w
}

wine_session_set_depth() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  xvfb_stop
  wine_session_start_xvfb "$1"
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  xephyr_stop
  xvfb_stop
  if [ -n "${wine_session_dir:-}" ]; then
    rm -rf "$wine_session_dir"
    wine_session_dir=
  fi
}
