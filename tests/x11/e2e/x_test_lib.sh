# Shared by the X11 saver's end-to-end tests: private X servers (tests/harness/x-servers.sh, which
# brings the harness's checks and waiting helpers), a private home and clean-up of every process
# a test started. Source it; then call start_xvfb or start_two_heads.
set -euo pipefail

# Paths from CTest: ZAFIMU (the saver), RENDER (zafimu-render), PROBE (x_window_probe).
: "${ZAFIMU:?}" "${RENDER:?}" "${PROBE:?}"

source "$(dirname "${BASH_SOURCE[0]}")/../../harness/x-servers.sh"
work=$(mktemp -d)
own_environment "$work"
started_pids=()

cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xephyr_stop
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb WxHxDEPTH: starts Xvfb on a free display and exports DISPLAY once it answers.
start_xvfb() {
    xvfb_start "$work" "$1" || fail "Xvfb did not start"
}

# open_window W H [DEPTH]: a window made by another client (the probe), as -window-id and
# $XSCREENSAVER_WINDOW expect; sets window and holder, the process that keeps the window.
open_window() {
    coproc HOLDER { exec "$PROBE" window "$@"; }
    holder=$HOLDER_PID
    started_pids+=("$holder")
    read -r window <&"${HOLDER[0]}"
}

# close_window: the holder ends, and the window is destroyed with its connection.
close_window() {
    kill "$holder"
    wait "$holder" 2>/dev/null || true
}

# still_running PID: true while the process lives.
still_running() { kill -0 "$1" 2>/dev/null; }

# frame_bytes BPP: bytes of one 640x480 frame.
frame_bytes() { echo $((640 * 480 * $1 / 8)); }

# find_shown_frame WINDOW X Y FORMAT...: grabs the 640x480 area at (X, Y) and prints the number of
# the frame it shows in that renderer format (--bpp B [--masks R,G,B]); tries a few grabs.
find_shown_frame() {
    wait_until 1 grab_and_find_frame "$@" || return 1
    echo "$found_frame"
}

# grab_and_find_frame WINDOW X Y FORMAT...: one grab; sets found_frame when it shows a frame.
grab_and_find_frame() {
    local window=$1 x=$2 y=$3 number
    shift 3
    "$PROBE" grab "$window" "$x" "$y" 640 480 "$work/shown.raw" >/dev/null || return 1
    number=$("$RENDER" "$@" --find-frame "$work/shown.raw" --max-frames 3000) || return 1
    found_frame=${number##* }
}

# start_two_heads W1xH1 W2xH2: an Xvfb of its own with a two-monitor Xephyr (Xinerama, monitors
# side by side from the left) inside; exports DISPLAY as the Xephyr display.
start_two_heads() {
    start_xvfb 2048x1024x24
    xephyr_two_heads_start "$work" "$1" "$2" || fail "Xephyr did not start"
}
