#!/usr/bin/env bash
# Measures the X11 saver full screen on an Xvfb of its own over SECONDS: the frames per second,
# by finding the frames shown at the start and at the end in the animation, and the CPU of the
# saver and of the X server. A measurement to report, not a test. Needs the native build.
# Usage: scripts/measure-x11-saver.sh WIDTHxHEIGHT SECONDS SCALE [more zafimu options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
screen=$1 seconds=$2 scale=$3
shift 3
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
source "$here/tests/harness/x-servers.sh"
own_environment "$work"
xvfb_start "$work" "${screen}x24"
xvfb=$xvfb_pid
pids=("$xvfb")
"$build/x11/zafimu" -fullscreen -scale "$scale" "$@" &
saver=$!
pids=("$saver" "$xvfb")
sleep 3

width=$((640 * scale)) height=$((480 * scale))
left=$(((${screen%x*} - width) / 2)) top=$(((${screen#*x} - height) / 2))
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
snapshot() { # NAME: the time, both processes' CPU ticks and the frame area
  echo "$(date +%s.%N) $(cpu_ticks "$saver") $(cpu_ticks "$xvfb")" >"$work/$1.times"
  "$build/tests/x11/x_window_probe" grab "$root" "$left" "$top" "$width" "$height" \
    "$work/$1.raw" >/dev/null
}
snapshot start
sleep "$seconds"
snapshot end
kill "$saver"
frame() {
  "$build/render/zafimu-render" --scale "$scale" --find-frame "$work/$1.raw" --max-frames 20000 |
    awk '{ print $2 }'
}
read -r t0 saver0 server0 <"$work/start.times"
read -r t1 saver1 server1 <"$work/end.times"
awk -v f0="$(frame start)" -v f1="$(frame end)" -v t0="$t0" -v t1="$t1" -v s0="$saver0" \
  -v s1="$saver1" -v x0="$server0" -v x1="$server1" -v hz="$(getconf CLK_TCK)" \
  -v what="zafimu -fullscreen -scale $scale${*:+ $*} on $screen" 'BEGIN {
    t = t1 - t0
    printf "%s: frames %d -> %d in %.1f s, %.1f frames per second; saver %.1f %% of a core, " \
           "X server %.1f %%\n", what, f0, f1, t, (f1 - f0) / t, 100 * (s1 - s0) / hz / t,
           100 * (x1 - x0) / hz / t
  }'
