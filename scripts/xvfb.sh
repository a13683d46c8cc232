#!/usr/bin/env bash
# A private Xvfb display for one test. Xvfb picks a free display number itself (-displayfd), so a
# test never guesses a number and never touches another server's lock file or socket; the suite
# runs beside a desktop or a second copy of itself.
# Source it, then:
#   xvfb_start DIR WxHxDEPTH [Xvfb arguments...]   starts the server (its log: DIR/xvfb.log),
#                                                  exports DISPLAY and sets xvfb_pid
#   xvfb_stop                                      ends the server started last
xvfb_pid=

xvfb_start() {
  local dir=$1 screen=$2
  shift 2
  local number_file=$dir/xvfb.display
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" \
    3>"$number_file" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # The server writes its number and a line feed once it accepts connections.
  local number= tries
  for tries in $(seq 300); do
    if [ "$(tail -c 1 "$number_file" | od -An -c | tr -d ' ')" = '\n' ]; then
      number=$(tr -d '\n' <"$number_file")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ] || ! DISPLAY=:$number xdpyinfo >/dev/null 2>&1; then
    echo "xvfb: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=:$number
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
