#!/usr/bin/env bash
# zafimu when its X server misbehaves or its system says no: SIGTERM, SIGINT and SIGHUP end it
# within a second even while the server is stopped (with shared memory, and without it while it
# is stuck writing a frame); no shared-memory segment outlives it, however it ends; a shared
# segment the system refuses falls back to a plain image at every scale, frames still exact; a
# lost connection is one line with the program's name and status 1; a bad $XSCREENSAVER_WINDOW
# is shown spelled out on one line.
# The whole test runs in a private IPC namespace (unshare --ipc), so that ipcs sees only its own
# X server's and saver's segments and the segment size limit can be lowered for it alone.
# Usage: saver_hostile.sh [CASE...]   (default: every case)
if [ -z "${ZAFIMU_PRIVATE_IPC:-}" ]; then
    namespace=(unshare --ipc)
    [ "$(id -u)" = 0 ] || namespace=(unshare --user --map-root-user --ipc)
    ZAFIMU_PRIVATE_IPC=1 exec "${namespace[@]}" bash "$0" "$@"
fi
source "$(dirname "$0")/x_test_lib.sh"
trap '[ -z "$xvfb_pid" ] || kill -CONT "$xvfb_pid" 2>/dev/null; cleanup' EXIT
default_shmmax=$(cat /proc/sys/kernel/shmmax)

# segments: how many shared-memory segments exist in this namespace.
segments() { ipcs -m | awk '$1 ~ /^0x/' | wc -l; }
segments_gone() { [ "$(segments)" = 0 ]; }
segment_in_use() { [ "$(segments)" -ge 1 ]; }

# ended_within SECONDS PID: the process ended within that time; sets exit_status and took_ms.
ended_within() {
    local pid=$2 start
    start=$(date +%s%N)
    wait_until "$1" process_ended "$pid" || return 1
    took_ms=$((($(date +%s%N) - start) / 1000000))
    exit_status=0
    wait "$pid" || exit_status=$?
}

# A stop signal while the X server is stopped: the saver ends within a second with status 0,
# without a round trip on the way out, and once the server runs again, no segment is left.
stopped_server() {
    local signal copy
    start_xvfb 1024x768x24
    for copy in "" "-no-shm -delay 0"; do
        for signal in TERM INT HUP; do
            "$ZAFIMU" $copy 2>"$work/err" &
            saver=$!
            started_pids+=("$saver")
            wait_for_saver_window "$saver" 0 0
            kill -STOP "$xvfb_pid"
            # A few frame periods with the server stopped, so that a frame or its completion
            # waits on it. Nothing outside the saver can tell when that is, so this is a time.
            sleep 0.3
            kill -"$signal" "$saver"
            ended_within 1 "$saver" ||
                fail "zafimu $copy still runs 1 s after SIG$signal with its X server stopped"
            kill -CONT "$xvfb_pid"
            # With shared memory nothing blocks before the way out, which waits for no reply:
            # it ends well before the watchdog (0.7 s), which would mean it got stuck.
            [ -n "$copy" ] || [ "$took_ms" -lt 450 ] ||
                fail "zafimu took $took_ms ms after SIG$signal: it waited for the stopped server"
            [ "$exit_status" = 0 ] || fail "zafimu $copy: SIG$signal gave status $exit_status: $(cat "$work/err")"
            # The server frees the segment of the connection it finds closed as it runs again.
            wait_until 5 segments_gone || fail "zafimu $copy: SIG$signal left $(segments) segment(s): $(ipcs -m)"
            pass "SIG$signal with the X server stopped ended zafimu ${copy:-(MIT-SHM)} in $took_ms ms, no segment left"
        done
    done
    xvfb_stop
}

# However it ends, no segment is left: the frame limit, a signal, SIGKILL, its window destroyed.
no_segment_left() {
    start_xvfb 1024x768x24
    [ "$(segments)" = 0 ] || fail "segments before the saver started: $(ipcs -m)"
    "$ZAFIMU" -frames 30 || fail "-frames 30 failed"
    [ "$(segments)" = 0 ] || fail "-frames 30 left a segment: $(ipcs -m)"
    local signal
    for signal in TERM KILL; do
        "$ZAFIMU" -scale 1 &
        saver=$!
        started_pids+=("$saver")
        wait_until 10 segment_in_use || fail "zafimu uses no shared memory, so this case shows nothing"
        kill -"$signal" "$saver"
        wait "$saver" 2>/dev/null || true
        wait_until 5 segments_gone || fail "SIG$signal left a segment: $(ipcs -m)"
    done
    open_window 700 500
    "$ZAFIMU" -window-id "$window" & saver=$!
    started_pids+=("$saver")
    find_shown_frame "$window" 30 10 --bpp 32 >/dev/null || fail "-window-id shows no frame"
    close_window
    wait_for_exit "$saver" 5
    wait_until 5 segments_gone || fail "a destroyed window left a segment: $(ipcs -m)"
    pass "no segment left after the frame limit, SIGTERM, SIGKILL or a destroyed window"
    xvfb_stop
}

# Segments above 2 MB refused: the 640x480 frame (1.2 MB) is shared, its enlargements are plain
# images, and every scale still shows exactly zafimu-render's frame.
refused_segment() {
    echo 2097152 >/proc/sys/kernel/shmmax
    start_xvfb 2048x1536x24
    local k
    for k in 2 3; do
        "$RENDER" --frames 37 --scale "$k" --raw "$work/expected-$k.raw"
        open_window $((640 * k)) $((480 * k))
        "$ZAFIMU" -window-id "$window" -scale "$k" -frames 37 2>"$work/err" ||
            fail "-scale $k with segments over 2 MB refused: $(cat "$work/err")"
        "$PROBE" grab "$window" 0 0 $((640 * k)) $((480 * k)) "$work/shown.raw" >/dev/null
        cmp -s "$work/shown.raw" "$work/expected-$k.raw" ||
            fail "-scale $k with segments over 2 MB refused does not show frame 37 at x$k"
        close_window
        pass "-scale $k with segments over 2 MB refused shows frame 37 at x$k"
    done
    xvfb_stop
    echo "$default_shmmax" >/proc/sys/kernel/shmmax
}

# The X server goes away, while the saver waits and while it writes: one line that names the
# program, status 1, nothing left.
lost_connection() {
    local copy
    for copy in "" "-no-shm -delay 0"; do
        start_xvfb 1024x768x24
        "$ZAFIMU" $copy 2>"$work/err" &
        saver=$!
        started_pids+=("$saver")
        wait_for_saver_window "$saver" 0 0
        xvfb_stop
        ended_within 2 "$saver" || fail "zafimu $copy runs on after its X server ended"
        [ "$exit_status" = 1 ] || fail "zafimu $copy: a lost connection gave status $exit_status"
        [ "$(wc -l <"$work/err")" = 1 ] ||
            fail "zafimu $copy: a lost connection printed: $(cat "$work/err")"
        grep -q "^zafimu: lost the connection to the X server" "$work/err" ||
            fail "zafimu $copy: a lost connection printed: $(cat "$work/err")"
        [ "$(segments)" = 0 ] || fail "zafimu $copy: a lost connection left a segment: $(ipcs -m)"
        pass "a lost connection (zafimu $copy): status 1 and '$(cat "$work/err")'"
    done
}

# Control characters in $XSCREENSAVER_WINDOW are spelled out on the one error line: C0, a raw
# 0x9B, C1 in UTF-8 and a bidirectional override.
control_characters() {
    start_xvfb 640x480x24
    status=0
    XSCREENSAVER_WINDOW=$'0x12\n\e[31mred\x9b1m\xc2\x9b2m\xe2\x80\xae' "$ZAFIMU" -root 2>"$work/err" ||
        status=$?
    [ "$status" = 1 ] || fail "a bad XSCREENSAVER_WINDOW gave status $status"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "a bad XSCREENSAVER_WINDOW printed: $(cat -v "$work/err")"
    grep -qF "'0x12\\x0A\\x1B[31mred\\x9B1m\\u009B2m\\u202E'" "$work/err" ||
        fail "a bad XSCREENSAVER_WINDOW printed: $(cat -v "$work/err")"
    pass "a bad XSCREENSAVER_WINDOW is one printable line: $(cat "$work/err")"
    xvfb_stop
}

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(stopped_server no_segment_left refused_segment lost_connection control_characters)
for case in "${cases[@]}"; do "$case"; done
