#!/usr/bin/env bash
# Private X servers for one test. Each server picks a free display number itself (-displayfd), so
# a test never guesses a number and never touches another server's lock file or socket; the
# suite runs beside a desktop or a second copy of itself.
# Source it, then:
#   xvfb_start DIR WxHxDEPTH [Xvfb arguments...]   starts Xvfb (its log: DIR/xvfb.log), exports
#                                                  DISPLAY and sets xvfb_pid
#   xvfb_stop                                      ends the Xvfb started last
#   xephyr_two_heads_start DIR W1xH1 W2xH2         a two-monitor desktop: Xephyr with Xinerama
#                                                  (heads side by side from the left, the first
#                                                  one primary) inside the current DISPLAY, which
#                                                  it then replaces; sets xephyr_pid
#   xephyr_stop                                    ends it and gives DISPLAY back
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
xvfb_pid=
xephyr_pid=
xephyr_host_display=

# x_server_start DIR NAME SERVER [ARGUMENTS...]: starts the server with its log in DIR/NAME.log;
# once it answers, sets x_server_pid and x_server_display (":N"). Fails if it does not start.
x_server_start() {
  local dir=$1 name=$2 program=$3
  shift 2
  local number_file=$dir/$name.display
  : >"$number_file"
  "$@" -displayfd 3 -nolisten tcp -noreset 3>"$number_file" >"$dir/$name.log" 2>&1 &
  x_server_pid=$!
  # The server writes its number and a line feed once it accepts connections.
  local number=
  if wait_until 30 x_server_numbered "$number_file" "$x_server_pid"; then
    number=$(tr -d '\n' <"$number_file")
  fi
  if [ -z "$number" ] || ! DISPLAY=:$number xdpyinfo >/dev/null 2>&1; then
    echo "$name: $program did not start" >&2
    cat "$dir/$name.log" >&2
    x_server_stop "$x_server_pid"
    return 1
  fi
  x_server_display=:$number
}

# x_server_numbered FILE PID: whether the server wrote its number, or died (nothing to wait for).
x_server_numbered() {
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] && return 0
  kill -0 "$2" 2>/dev/null || return 0
  return 1
}

x_server_stop() { # PID
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

xvfb_start() {
  local dir=$1 screen=$2
  shift 2
  x_server_start "$dir" xvfb Xvfb -screen 0 "$screen" "$@" || return 1
  xvfb_pid=$x_server_pid
  export DISPLAY=$x_server_display
}

xvfb_stop() {
  x_server_stop "$xvfb_pid"
  xvfb_pid=
}

xephyr_two_heads_start() {
  local dir=$1
  x_server_start "$dir" xephyr Xephyr +xinerama -screen "${2}x24" -screen "${3}x24" || return 1
  xephyr_pid=$x_server_pid
  xephyr_host_display=$DISPLAY
  export DISPLAY=$x_server_display
}

xephyr_stop() {
  [ -n "$xephyr_pid" ] || return 0
  x_server_stop "$xephyr_pid"
  xephyr_pid=
  export DISPLAY=$xephyr_host_display
}
