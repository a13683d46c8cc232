# Shared by the X11 saver's end-to-end tests: a private Xvfb display (scripts/xvfb.sh), waiting helpers, checks and
# clean-up of every process a test started. Source it; then call start_xvfb.
set -euo pipefail

# Paths from CTest: ZAFIMU (the saver), RENDER (zafimu-render), PROBE (x_window_probe).
: "${ZAFIMU:?}" "${RENDER:?}" "${PROBE:?}"

source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/xvfb.sh"
work=$(mktemp -d)
started_pids=()

cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# start_xvfb WxHxDEPTH: starts Xvfb on a free display and exports DISPLAY once it answers.
start_xvfb() {
    xvfb_start "$work" "$1" || fail "Xvfb did not start"
}

# wait_for_exit PID SECONDS: waits for a child and sets exit_status; fails on a timeout.
wait_for_exit() {
    local pid=$1 limit=$2 i
    for i in $(seq $((limit * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid still running after $limit s"
}

# still_running PID: true while the process lives.
still_running() { kill -0 "$1" 2>/dev/null; }

# frame_bytes BPP: bytes of one 640x480 frame.
frame_bytes() { echo $((640 * 480 * $1 / 8)); }

# find_shown_frame WINDOW X Y FORMAT...: grabs the 640x480 area at (X, Y) and prints the number of
# the frame it shows in that renderer format (--bpp B [--masks R,G,B]); tries a few grabs.
find_shown_frame() {
    local window=$1 x=$2 y=$3; shift 3
    local attempt number
    for attempt in 1 2 3 4 5; do
        "$PROBE" grab "$window" "$x" "$y" 640 480 "$work/shown.raw" >/dev/null
        if number=$("$RENDER" "$@" --find-frame "$work/shown.raw" --max-frames 3000); then
            echo "${number##* }"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# start_server_displayfd LOG SERVER ARGS...: starts an X server that picks its own display number
# (-displayfd) and sets server_display to that number once the server accepts connections.
start_server_displayfd() {
    local log=$1 number_file i pid
    shift
    number_file=$(mktemp "$work/display.XXXXXX")
    "$@" -displayfd 3 -nolisten tcp -noreset 3>"$number_file" >"$log" 2>&1 &
    pid=$!
    started_pids+=("$pid")
    for i in $(seq 100); do
        if grep -q '^[0-9][0-9]*$' "$number_file"; then
            server_display=$(cat "$number_file")
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$log" >&2
    fail "$1 did not start"
}

# start_two_heads W1xH1 W2xH2: an Xvfb of its own with a two-monitor Xephyr (Xinerama, monitors
# side by side from the left) inside; exports DISPLAY as the Xephyr display.
start_two_heads() {
    start_server_displayfd "$work/xvfb.log" Xvfb -screen 0 2048x1024x24
    DISPLAY=":$server_display" start_server_displayfd "$work/xephyr.log" \
        Xephyr +xinerama -screen "${1}x24" -screen "${2}x24"
    export DISPLAY=":$server_display"
}
