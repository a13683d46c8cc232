#!/usr/bin/env bash
# Hours of running that change nothing: the Windows saver under Wine and the X11 saver, each on a
# private Xvfb display for MINUTES, sampled every minute (resident memory, the handle and GDI/USER
# object counts that Wine reports, the X resources of the saver's client and of all clients, the
# frame shown); then CYCLES activations and deactivations of the real xscreensaver daemon running
# zafimu -root. Fails when a saver stops, stops drawing, or grows (memory beyond a small slack, X
# resources, handles), when a deactivation leaves a zafimu behind, or when the cycles leave X
# resources behind. Not part of CI: it runs for an hour by default.
# Usage: scripts/soak.sh [MINUTES [CYCLES [REPORT_DIR]]]   (defaults 60, 200, a new mktemp folder)
# Sections: set-up, sampling, one saver's soak, daemon cycles, verdict.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-60}
cycles=${2:-200}
report=${3:-$(mktemp -d "${TMPDIR:-/tmp}/zafimu-soak.XXXXXX")}
mkdir -p "$report"
# Memory a saver may gain from its first sample to its last, in kB.
x11_rss_slack=2048
wine_rss_slack=8192

# --- set-up ------------------------------------------------------------------------------------
zafimu=$here/build/x11/zafimu
follower=$here/build/tests/render/frame_follower
probe=$here/build/tests/x11/x_window_probe
scr=$here/build-windows-i686/windows/zafimu.scr
wintool=$here/build-windows-i686/tests/windows/wintool.exe
[ -x "$zafimu" ] && [ -x "$follower" ] && [ -x "$probe" ] || bash "$here/scripts/build-native.sh"
[ -f "$scr" ] && [ -f "$wintool" ] || bash "$here/scripts/build-windows.sh" i686
source "$here/tests/harness/x-servers.sh"
source "$here/tests/harness/test-user.sh"
source "$here/tests/harness/xscreensaver-settings.sh"
test_user_setup
work=$(mktemp -d)
chmod 755 "$work"
own_environment "$work/own" # Wine, Mesa and the X clients keep their files here
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=$report/failures
: >"$failures"
# A problem found: noted in the report, and the soak goes on (also from the sampling subshells,
# hence the file).
report_problem() { echo "FAIL: $*" | tee -a "$failures" >&2; }

# --- sampling ----------------------------------------------------------------------------------

# x_resources BASE: "windows GCs pixmaps pixmap-bytes total-bytes" of the client whose resource
# ids start at BASE, then the same summed over all clients but xrestop, then the client count.
x_resources() {
  xrestop -b -m 1 2>/dev/null | awk -v base="$1" '
    /^[0-9]+ - / { name = $3 }
    /res_base/ { b = $3 }
    /windows/ { w = $3 } /GCs/ { g = $3 } /pixmaps/ { p = $3 }
    /pixmap bytes/ { pb = $4 }
    /total bytes/ {
      t = $4; sub(/~/, "", t)
      if (name != "xrestop") { W += w; G += g; P += p; PB += pb; T += t; n++ }
      if (b == base) { mine = w " " g " " p " " pb " " t }
    }
    END { print (mine == "" ? "- - - - -" : mine), W, G, P, PB, T, n }'
}

# resource_base WINDOW_ID: the first resource id of the client that made the window.
resource_base() { printf '0x%x' $(($1 & ~0x1fffff)); }

rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo -; }
fds() { ls "/proc/$1/fd" 2>/dev/null | wc -l; }

# shown_frame FOLLOWER_IN FOLLOWER_OUT WINDOW X Y: the frame number the area shows, or "lost".
shown_frame() {
  local into=$1 from=$2 window=$3 x=$4 y=$5 attempt answer=lost capture
  for attempt in 1 2 3 4 5; do
    capture=$work/capture-$BASHPID-$attempt.raw
    "$probe" grab "$window" "$x" "$y" 640 480 "$capture" >/dev/null 2>&1 || continue
    echo "$capture" >&"$into"
    read -r answer <&"$from"
    rm -f "$capture"
    [ "$answer" = lost ] || break
  done
  echo "$answer"
}

# --- one saver's soak --------------------------------------------------------------------------

# soak NAME: runs one saver for $minutes and writes $report/NAME.samples; the saver and its
# display are started and described by the functions start_NAME and probe_NAME.
soak() {
  local name=$1 log=$report/$1.samples
  local dir=$work/$name
  mkdir -p "$dir"
  source "$here/tests/harness/x-servers.sh"
  xvfb_start "$dir" 1024x768x24
  trap "stop_$name; xvfb_stop" EXIT
  "start_$name" "$dir"
  # Under Wine on Xvfb the saver draws some 300 frames a second (there is no vertical blank to
  # wait for), some 18,000 a minute.
  coproc FOLLOW { exec nice "$follower" 32 FF0000 FF00 FF 200000; }
  local started=$SECONDS minute
  echo "minute rss_kb fds handles gdi user x_windows x_gcs x_pixmaps x_pixmap_bytes x_bytes" \
    "all_windows all_gcs all_pixmaps all_pixmap_bytes all_bytes clients frame" >"$log"
  for minute in $(seq 1 "$minutes"); do
    local pause=$((started + minute * 60 - SECONDS))
    [ "$pause" -le 0 ] || sleep "$pause"
    if ! "alive_$name"; then
      report_problem "$name: the saver ended in minute $minute"
      break
    fi
    local counts resources frame
    counts=$("counts_$name")
    resources=$(x_resources "$(resource_base "$saver_window")")
    frame=$(shown_frame "${FOLLOW[1]}" "${FOLLOW[0]}" "$capture_window" "$capture_x" "$capture_y")
    echo "$minute $counts $resources $frame" >>"$log"
  done
  kill "$FOLLOW_PID" 2>/dev/null || true
}

# window_named PATTERN SECONDS: waits for a window of that name; sets saver_window.
window_named() {
  saver_window=
  named() {
    saver_window=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$saver_window" ]
  }
  wait_until "$2" named "$1"
}

start_x11() {
  "$zafimu" -window >"$1/zafimu.log" 2>&1 &
  saver_pid=$!
  window_named '^zafimu$' 10 || true
  capture_window=$saver_window capture_x=0 capture_y=0
}
alive_x11() { kill -0 "$saver_pid" 2>/dev/null; }
counts_x11() { echo "$(rss_kb "$saver_pid") $(fds "$saver_pid") - - -"; }
stop_x11() {
  [ -n "${saver_pid:-}" ] || return 0
  kill "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
}

start_wine() {
  export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  wineboot -i >"$1/wineboot.log" 2>&1
  wineserver -w
  xdotool mousemove 512 384
  wine "$scr" /s >"$1/saver.log" 2>&1 &
  saver_pid=$!
  window_named '^Screen Saver$' 20 || true
  capture_window=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  capture_x=192 capture_y=144
}
# The Linux process that runs zafimu.scr in this prefix (the launcher's own processes name it
# too; the saver is the biggest).
wine_saver_process() {
  local pid best= best_rss=0 rss
  for pid in $(pgrep -f 'zafimu\.scr' || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" ||
      continue
    rss=$(rss_kb "$pid")
    [ "$rss" != - ] && [ "$rss" -gt "$best_rss" ] && best=$pid best_rss=$rss
  done
  echo "$best"
}
alive_wine() { kill -0 "$saver_pid" 2>/dev/null; }
# Wine's output goes through a file: its helper processes may hold a pipe open.
counts_wine() {
  local objects=
  if wine "$wintool" resources >"$WINEPREFIX.resources" 2>/dev/null; then
    objects=$(tr -d '\r' <"$WINEPREFIX.resources" | sed 's/[a-z]*=//g')
  fi
  local pid
  pid=$(wine_saver_process)
  echo "$(rss_kb "$pid") $(fds "$pid") ${objects:-- - -}"
}
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wine "$wintool" post 16 >/dev/null 2>&1 || true
  wait "$saver_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

echo "== $minutes minutes of the X11 saver and of zafimu.scr under Wine, beside each other"
soak x11 &
pids+=($!)
soak wine &
pids+=($!)
wait "${pids[@]}" || true
pids=()

# --- daemon cycles -----------------------------------------------------------------------------

daemon_cycles() {
  local dir=$work/daemon
  mkdir -p "$dir/home"
  source "$here/tests/harness/x-servers.sh"
  xvfb_start "$dir" 1024x768x24
  [ "$(id -u)" != 0 ] || xhost "+SI:localuser:$test_user" >/dev/null
  cp "$zafimu" "$dir/zafimu"
  chmod 755 "$dir" "$dir/zafimu"
  xscreensaver_settings "$dir/home" "$dir/zafimu -root"
  [ "$(id -u)" != 0 ] || chown -R "$test_user" "$dir/home"
  "${as_user[@]}" env HOME="$dir/home" DISPLAY="$DISPLAY" XDG_CACHE_HOME="$dir/home/.cache" \
    XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share" xscreensaver --no-splash \
    >"$dir/daemon.log" 2>&1 &
  local daemon=$! tries
  daemon_answers() { xscreensaver-command -time >/dev/null 2>&1; }
  wait_until 10 daemon_answers || true
  savers() { pgrep -u "$test_user" -f "^$dir/zafimu " || true; }
  # cycle: activate, wait for a zafimu, deactivate, wait until none is left. Prints the seconds.
  cycle() {
    local started=$SECONDS
    xscreensaver-command -activate >/dev/null 2>&1
    some_saver() { [ -n "$(savers)" ]; }
    wait_until 10 some_saver || true
    [ -n "$(savers)" ] || { echo "no-saver"; return; }
    sleep 0.5
    xscreensaver-command -deactivate >/dev/null 2>&1
    no_saver() { [ -z "$(savers)" ]; }
    wait_until 10 no_saver || true
    [ -z "$(savers)" ] || { echo "left-behind"; return; }
    echo $((SECONDS - started))
  }
  cycle >/dev/null # the daemon makes its windows on the first activation
  local before after number outcome
  before=$(x_resources 0 | cut -d' ' -f6-)
  # Processes of the test user that still run (an ended zafimu that the daemon's helper has not
  # yet waited for is no process left behind).
  running() { ps -u "$test_user" -o stat=,pid=,ppid=,args= | awk '$1 !~ /^Z/'; }
  local processes_before
  processes_before=$(running | wc -l)
  echo "cycle seconds" >"$report/daemon.cycles"
  : >"$report/daemon.summary"
  for number in $(seq 1 "$cycles"); do
    outcome=$(cycle)
    echo "$number $outcome" >>"$report/daemon.cycles"
    case $outcome in
      no-saver) report_problem "daemon cycle $number: activation started no zafimu" ;;
      left-behind) report_problem "daemon cycle $number: a zafimu is left after deactivation" ;;
    esac
  done
  after=$(x_resources 0 | cut -d' ' -f6-)
  echo "X resources of all clients (windows GCs pixmaps pixmap-bytes bytes clients):" \
    "before $before, after $after" | tee -a "$report/daemon.summary"
  [ "$(cut -d' ' -f1-3,6 <<<"$before")" = "$(cut -d' ' -f1-3,6 <<<"$after")" ] ||
    report_problem "the daemon cycles left X resources behind: $before, then $after"
  [ "$(running | wc -l)" = "$processes_before" ] ||
    report_problem "the daemon cycles left processes behind: $(running)"
  echo "processes of the test user: $processes_before running before the cycles," \
    "$(running | wc -l) after; $(ps -u "$test_user" -o stat= | grep -c '^Z' || true) ended but" \
    "not yet waited for" | tee -a "$report/daemon.summary"
  xscreensaver-command -exit >/dev/null 2>&1 || true
  wait "$daemon" 2>/dev/null || true
  xvfb_stop
}
echo "== $cycles activations and deactivations of the xscreensaver daemon with zafimu -root"
daemon_cycles

# --- verdict -----------------------------------------------------------------------------------

# judge NAME SLACK: compares the first and the last sample of one saver.
judge() {
  local name=$1 slack=$2 log=$report/$1.samples
  local first last
  first=$(sed -n 2p "$log")
  last=$(tail -n 1 "$log")
  [ -n "$first" ] && [ "$first" != "$last" ] || { report_problem "$name: fewer than two samples"; return; }
  read -r m0 rss0 d0 h0 _ _ w0 g0 p0 _ _ _ _ _ _ _ _ f0 <<<"$first"
  read -r m1 rss1 d1 h1 _ _ w1 g1 p1 _ _ _ _ _ _ _ _ f1 <<<"$last"
  echo "$name: minute $m0 to $m1: resident $rss0 -> $rss1 kB, descriptors $d0 -> $d1," \
    "handles $h0 -> $h1, X windows/GCs/pixmaps $w0/$g0/$p0 -> $w1/$g1/$p1, frame $f0 -> $f1" |
    tee -a "$report/summary"
  [ "$rss1" -le $((rss0 + slack)) ] ||
    report_problem "$name: resident memory grew by $((rss1 - rss0)) kB"
  [ "$d1" -le "$d0" ] || report_problem "$name: open descriptors grew from $d0 to $d1"
  [ "$w0 $g0 $p0" = "$w1 $g1 $p1" ] || report_problem "$name: X resources changed"
  [ "$h0" = - ] || [ "$h1" -le $((h0 + 4)) ] || report_problem "$name: handles grew from $h0 to $h1"
  # Every sample shows a later frame than the one before (a torn capture may be "lost").
  awk 'NR > 1 && $NF != "lost" { if ($NF + 0 <= last) bad = 1; last = $NF + 0; found++ }
       END { exit (bad || found < 2) }' "$log" || report_problem "$name: the frames did not advance"
  [ "$f1" != lost ] || report_problem "$name: the last sample shows no frame of the animation"
}
: >"$report/summary"
judge x11 "$x11_rss_slack"
judge wine "$wine_rss_slack"
echo "samples and summaries: $report"
if [ -s "$failures" ]; then
  echo "$(wc -l <"$failures") problem(s)"
  exit 1
fi
echo "ok: nothing grew, every saver kept drawing, every deactivation ended zafimu"
