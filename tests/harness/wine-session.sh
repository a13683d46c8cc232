#!/usr/bin/env bash
# A Wine session for tests: a throw-away Wine prefix, a private Xvfb display
# (tests/harness/x-servers.sh) and a private home with its XDG folders, all in one temporary
# folder. Wine's prefix set-up writes the user's menus and Mesa keeps a shader cache in the home,
# so neither may see the invoking user's.
#
# As a script, the CTest fixture of a Windows build tree (tests/windows/CMakeLists.txt):
#   wine-session.sh start POINTER   starts a session whose variables it writes to SESSION/env;
#                                   POINTER, a file in the build tree, names SESSION
#   wine-session.sh stop POINTER    ends it and removes its folder
#   wine-session.sh run POINTER [--screen WxHxDEPTH] [--two-heads W1xH1 W2xH2]
#                           [--virtual-desktop WxH] -- COMMAND...
#                                   runs COMMAND in the session; with --screen on an Xvfb of that
#                                   size and depth of its own, with --two-heads on a two-monitor
#                                   Xephyr with Xinerama inside it (heads side by side from the
#                                   left, the first primary), with --virtual-desktop in Wine's own
#                                   desktop of that size (one X window at the screen's top left,
#                                   whose display mode programs can change as a game does). Wine
#                                   starts afresh for such a display.
# Sourced, for scripts that run one session themselves:
#   wine_session_start [DEPTH [WxH]] Xvfb of that size (default 1024x768) at DEPTH (default 24)
#                                   and a fresh prefix; ended by wine_session_stop, which is
#                                   registered on EXIT
# It exports DISPLAY, WINEPREFIX, WINEDEBUG, HOME, the XDG folders and a Japanese locale (Wine's
# code page is then 932). Every server picks a free display number itself (-displayfd).
source "$(dirname "${BASH_SOURCE[0]}")/x-servers.sh"

# The session's variables, as a file that `source` reads back.
wine_session_variables() {
  local name
  for name in DISPLAY WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LANG LC_ALL HOME XDG_CACHE_HOME \
    XDG_CONFIG_HOME XDG_DATA_HOME XDG_RUNTIME_DIR; do
    printf 'export %s=%q\n' "$name" "${!name}"
  done
}

# wine_session_create DIR DEPTH [WxH]: the prefix and display in DIR, which exists and is empty.
wine_session_create() {
  local dir=$1 depth=$2 size=${3:-1024x768}
  own_environment "$dir"
  export WINEPREFIX=$dir/prefix
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko download prompts in a throw-away prefix.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  xvfb_start "$dir" "${size}x$depth" || return 1
  wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  # A crashing test program must end, not wait in a crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 </dev/null
  wineserver -w
}

# wine_session_keep_helpers LOG: a server that stays and Wine's helper processes started, their
# output into LOG. Otherwise the first Wine program of a test would start them and they would
# hold the test's output open until the server ends, and CTest would wait for them.
wine_session_keep_helpers() {
  wineserver -p >>"$1" 2>&1 </dev/null || true
  wine cmd /c exit >>"$1" 2>&1 </dev/null || true
}

wine_session_end_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

wine_session_start() {
  wine_session_dir=$(mktemp -d "${TMPDIR:-/tmp}/zafimu-wine.XXXXXX")
  trap wine_session_stop EXIT
  wine_session_create "$wine_session_dir" "${1:-24}" "${2:-1024x768}"
}

wine_session_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX:-}" ]; then wine_session_end_wine; fi
  xephyr_stop
  xvfb_stop
  if [ -n "${wine_session_dir:-}" ]; then
    rm -rf "$wine_session_dir"
    wine_session_dir=
  fi
}

# The fixture's commands.
wine_session_fixture_start() {
  local pointer=$1 dir
  [ ! -s "$pointer" ] || wine_session_fixture_stop "$pointer"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zafimu-wine.XXXXXX")
  echo "$dir" >"$pointer"
  if ! wine_session_create "$dir" 24; then
    echo "FAIL: the Wine session did not start (log: $dir)" >&2
    return 1
  fi
  echo "$xvfb_pid" >"$dir/xvfb.pid"
  wine_session_variables >"$dir/env"
  wine_session_keep_helpers "$dir/helpers.log"
  echo "ok: Wine session in $dir on display $DISPLAY"
}

wine_session_fixture_stop() {
  local pointer=$1 dir
  dir=$(cat "$pointer" 2>/dev/null) || return 0
  if [ -f "$dir/env" ]; then
    source "$dir/env"
    wine_session_end_wine
  fi
  if [ -f "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$dir" "$pointer"
}

wine_session_fixture_run() {
  local pointer=$1 screen= heads=() desktop= dir
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      --screen) screen=$2; shift 2 ;;
      --two-heads) heads=("$2" "$3"); shift 3 ;;
      --virtual-desktop) desktop=$2; shift 2 ;;
      --) shift; break ;;
      *) echo "wine-session.sh run: unknown option $1" >&2; return 2 ;;
    esac
  done
  dir=$(cat "$pointer" 2>/dev/null) && [ -f "$dir/env" ] ||
    { echo "FAIL: no Wine session: the fixture wine_session did not run" >&2; return 1; }
  source "$dir/env"
  if [ -z "$screen" ] && [ ${#heads[@]} = 0 ] && [ -z "$desktop" ]; then
    wine_session_keep_helpers "$dir/helpers.log"
    "$@"
    return
  fi
  # A display of its own: Wine's desktop and driver start afresh on it.
  local own status=0
  own=$(mktemp -d "$dir/display.XXXXXX")
  wine_session_end_wine
  [ -z "$desktop" ] || screen=${screen:-${desktop}x24}
  xvfb_start "$own" "${screen:-1024x768x24}" || return 1
  if [ ${#heads[@]} = 2 ]; then
    if ! xephyr_two_heads_start "$own" "${heads[@]}"; then
      xvfb_stop
      return 1
    fi
    # Xephyr's RandR knows one output only; Wine takes the monitors from Xinerama without it.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f >/dev/null 2>&1 </dev/null
    wine_session_end_wine
  fi
  if [ -n "$desktop" ]; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f \
      >/dev/null 2>&1 </dev/null
    wine_session_end_wine
  fi
  wine_session_keep_helpers "$own/helpers.log"
  "$@" || status=$?
  wine_session_end_wine
  if [ -n "$desktop" ]; then
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 </dev/null || true
    wine reg delete 'HKCU\Software\Wine\Explorer\Desktops' /f >/dev/null 2>&1 </dev/null || true
    wine_session_end_wine
  fi
  if [ ${#heads[@]} = 2 ]; then
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f >/dev/null 2>&1 </dev/null || true
    wine_session_end_wine
    xephyr_stop
  fi
  xvfb_stop
  rm -rf "$own"
  return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case ${1:-} in
    start) wine_session_fixture_start "$2" ;;
    stop) wine_session_fixture_stop "$2" ;;
    run) shift; wine_session_fixture_run "$@" ;;
    *) echo "usage: $0 start|stop POINTER, or run POINTER [options] -- COMMAND..." >&2; exit 2 ;;
  esac
fi
