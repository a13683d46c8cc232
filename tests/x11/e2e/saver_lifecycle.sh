#!/usr/bin/env bash
# How zafimu starts and ends: usage errors, a missing window, SIGTERM and SIGINT, its window
# closed by a key or destroyed by its owner, resizing, -root with and without
# $XSCREENSAVER_WINDOW, no busy waiting, and no leak over 1,000 frames under valgrind.
# Usage: saver_lifecycle.sh
source "$(dirname "$0")/x_test_lib.sh"
start_xvfb 1024x768x24

# Bad command lines: one line on stderr, status 2.
for bad in "-bogus" "-delay x" "-window-id 0" "-root -fullscreen" "-frames"; do
    status=0
    "$ZAFIMU" $bad 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "'$bad' gave status $status, not 2"
    [ "$(wc -l < "$work/err")" = 1 ] || fail "'$bad' did not give exactly one line: $(cat "$work/err")"
done
pass "bad options give one line and status 2"

status=0
"$ZAFIMU" -window-id 0x1fffff0 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "no window" "$work/err" || fail "a missing window gave status $status"
pass "a missing window is reported with status 1"

# SIGTERM and SIGINT end the own window with status 0.
for signal in TERM INT; do
    "$ZAFIMU" & saver=$!
    started_pids+=("$saver")
    wait_for_saver_window "$saver" 0 0
    kill -"$signal" "$saver"
    wait_for_exit "$saver" 5
    [ "$exit_status" = 0 ] || fail "SIG$signal gave status $exit_status"
done
pass "SIGTERM and SIGINT give status 0"

# In its own window, q and Escape end it; another key does not.
for key in q Escape; do
    xdotool mousemove 100 100
    "$ZAFIMU" & saver=$!
    started_pids+=("$saver")
    wait_for_saver_window "$saver" 0 0
    xdotool key a
    wait_until_handled 0 0 && still_running "$saver" || fail "the key 'a' ended the window"
    xdotool key "$key"
    wait_for_exit "$saver" 5
    [ "$exit_status" = 0 ] || fail "$key gave status $exit_status"
done
pass "q and Escape end the window with status 0, other keys do not"

# A resized window shows the frame centred again at once, even when the next frame is a minute
# away: frame 1 is repainted, and the new area around it is black.
"$ZAFIMU" -delay 60000000 & saver=$!
started_pids+=("$saver")
wait_for_saver_window "$saver" 0 0
xdotool windowsize "$window" 900 700
frame=$(find_shown_frame "$window" 130 110 --bpp 32) || fail "the resized window shows no frame"
[ "$frame" = 1 ] || fail "the resized window shows frame $frame, not frame 1"
"$PROBE" grab "$window" 0 0 900 110 "$work/band.raw" >/dev/null
cmp -s -n $((900 * 110 * 4)) "$work/band.raw" /dev/zero || fail "the resized window's top band is not black"
kill -TERM "$saver"
wait_for_exit "$saver" 5
pass "a resized window shows the same frame centred on black"

# -root draws on the root window when $XSCREENSAVER_WINDOW is not set.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
env -u XSCREENSAVER_WINDOW "$ZAFIMU" -root & saver=$!
started_pids+=("$saver")
frame=$(find_shown_frame "$root" 192 144 --bpp 32) || fail "-root shows no frame on the root window"
kill -TERM "$saver"
wait_for_exit "$saver" 5
[ "$exit_status" = 0 ] || fail "-root: SIGTERM gave status $exit_status"
pass "-root drew frame $frame on the root window"

# -root draws on $XSCREENSAVER_WINDOW when set, and ends with status 0 when that window is
# destroyed under it.
open_window 700 500
XSCREENSAVER_WINDOW=$window "$ZAFIMU" --root 2>"$work/err" & saver=$!
started_pids+=("$saver")
frame=$(find_shown_frame "$window" 30 10 --bpp 32) || fail "--root shows no frame in \$XSCREENSAVER_WINDOW"
close_window
wait_for_exit "$saver" 5
[ "$exit_status" = 0 ] || fail "destroying the window gave status $exit_status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "destroying the window printed: $(cat "$work/err")"
pass "--root drew frame $frame in \$XSCREENSAVER_WINDOW and ended cleanly when it was destroyed"

# No busy waiting: at one frame per second it sleeps almost all the time, from the frame it shows
# to three frames later.
"$ZAFIMU" -delay 1000000 & saver=$!
started_pids+=("$saver")
wait_for_saver_window "$saver" 0 0
before=$(cpu_ticks "$saver")
find_frame_after $((shown_frame + 2)) "$window" 0 0 --bpp 32 >/dev/null ||
    fail "at one frame per second, no frame came after frame $((shown_frame + 2))"
after=$(cpu_ticks "$saver")
kill -TERM "$saver"
wait_for_exit "$saver" 5
[ $((after - before)) -le 10 ] ||
    fail "at one frame per second it used $((after - before)) ticks over three frames"
pass "at one frame per second it used $((after - before)) clock ticks over three frames"

# 1,000 frames under valgrind: no definite or indirect leak, status 0.
valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=3 \
    --log-file="$work/valgrind.log" "$ZAFIMU" -delay 0 -frames 1000 || fail "valgrind: $(cat "$work/valgrind.log")"
! grep -q "definitely lost\|indirectly lost" "$work/valgrind.log" || fail "valgrind: $(cat "$work/valgrind.log")"
pass "1000 frames under valgrind: no leak, status 0"
