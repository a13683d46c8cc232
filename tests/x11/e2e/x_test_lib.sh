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
    # SIGCONT too: a process stopped when the test ended would hold SIGTERM until it ran again.
    for pid in "${started_pids[@]}"; do
        kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true
    done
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

# find_shown_frame WINDOW X Y FORMAT...: waits (10 s at most) until the 640x480 area at (X, Y)
# shows a frame of the animation in that renderer format (--bpp B [--masks R,G,B]) and prints its
# number.
find_shown_frame() {
    wait_until 10 grab_and_find_frame "$@" || return 1
    echo "$found_frame"
}

# find_frame_after NUMBER WINDOW X Y FORMAT...: waits until the area shows a frame after frame
# NUMBER, and prints its number.
find_frame_after() {
    local number=$1
    shift
    wait_until 10 shows_frame_after "$number" "$@" || return 1
    echo "$found_frame"
}
shows_frame_after() {
    local number=$1
    shift
    grab_and_find_frame "$@" && [ "$found_frame" -gt "$number" ]
}

# grab_and_find_frame WINDOW X Y FORMAT...: one grab; sets found_frame when it shows a frame.
grab_and_find_frame() {
    local window=$1 x=$2 y=$3
    shift 3
    "$PROBE" grab "$window" "$x" "$y" 640 480 "$work/shown.raw" >/dev/null 2>&1 &&
        find_grabbed_frame "$@"
}

# find_grabbed_frame FORMAT...: sets found_frame when the last grab shows one of the first 3000
# frames in that format.
find_grabbed_frame() {
    local number
    number=$("$RENDER" "$@" --find-frame "$work/shown.raw" --max-frames 3000) || return 1
    found_frame=${number##* }
}

# wait_for_saver_window PID X Y: waits until zafimu's own window is up and shows a frame (32 bits)
# at (X, Y): the saver (process PID) is then in its loop, with its signal handlers and its input
# in place. Sets window (the window's id) and shown_frame.
# A grab need not hold a whole frame: before the first one the window is black, and without
# shared memory Xlib sends a frame as several PutImage requests of at most 256 KB, between which
# the server may take the grab. Searching such a grab walks all 3000 frames; a saver with -delay 0
# that ran meanwhile would be past frame 3000, out of reach of every later search. So the saver
# runs only while the window is grabbed: it is stopped for the search, and after a search that
# finds nothing, until the next grab.
wait_for_saver_window() {
    local pid=$1
    if ! wait_until 10 saver_window_shows_frame "$@"; then
        kill -CONT "$pid" 2>/dev/null || true
        fail "zafimu's window shows no frame at $2,$3"
    fi
    shown_frame=$found_frame
}
saver_window_shows_frame() {
    local pid=$1 x=$2 y=$3
    window=$(xdotool search --onlyvisible --name '^zafimu$' 2>/dev/null | awk 'NR == 1')
    [ -n "$window" ] || return 1
    kill -CONT "$pid" 2>/dev/null || return 1
    "$PROBE" grab "$window" "$x" "$y" 640 480 "$work/shown.raw" >/dev/null 2>&1 || return 1
    kill -STOP "$pid" 2>/dev/null || return 1
    find_grabbed_frame --bpp 32 || return 1
    kill -CONT "$pid" 2>/dev/null
}

# wait_until_handled X Y: waits until the events sent to the saver's own window before this call
# have been handled: it reads every waiting event before it draws a frame, so they have once it
# shows the second frame after the one it shows now. Status 1 when it shows no such frame.
wait_until_handled() {
    local now
    now=$(find_shown_frame "$window" "$1" "$2" --bpp 32) &&
        find_frame_after $((now + 1)) "$window" "$1" "$2" --bpp 32 >/dev/null
}

# start_two_heads W1xH1 W2xH2: an Xvfb of its own with a two-monitor Xephyr (Xinerama, monitors
# side by side from the left) inside; exports DISPLAY as the Xephyr display.
start_two_heads() {
    start_xvfb 2048x1024x24
    xephyr_two_heads_start "$work" "$1" "$2" || fail "Xephyr did not start"
}
