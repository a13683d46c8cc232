#!/usr/bin/env bash
# zafimu -fullscreen: covers the screen and shows the frame in its centre; a pointer travel of 4
# pixels keeps it, one of 5 ends it (status 0); a key or a button press ends it too.
# Usage: saver_fullscreen.sh
source "$(dirname "$0")/x_test_lib.sh"
start_xvfb 1024x768x24

# start_fullscreen: pointer at (100, 100), saver up and drawing; sets saver and window.
start_fullscreen() {
    xdotool mousemove 100 100
    "$ZAFIMU" -fullscreen 2>"$work/err" & saver=$!
    started_pids+=("$saver")
    wait_for_saver_window "$saver" 192 144
}

expect_ended() {
    wait_for_exit "$saver" 5
    [ "$exit_status" = 0 ] || fail "$1 ended it with status $exit_status"
    [ ! -s "$work/err" ] || fail "$1: zafimu printed $(cat "$work/err")"
}

start_fullscreen
geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 1024x768 ] || fail "the full-screen window is $geometry"
pass "the full-screen window covers 1024x768 and shows frame $shown_frame in its centre"

# 4 pixels, also in steps and back again, keep it; 5 from the starting point end it.
xdotool mousemove 102 102
xdotool mousemove 104 100
xdotool mousemove 100 100
wait_until_handled 192 144 && still_running "$saver" || fail "a pointer travel of 4 pixels ended it"
xdotool mousemove 103 102
expect_ended "a pointer travel of 5 pixels"
pass "a pointer travel of 4 pixels keeps it, 5 end it"

start_fullscreen
xdotool mousemove 99 97
wait_until_handled 192 144 && still_running "$saver" ||
    fail "a pointer travel of 4 pixels up and left ended it"
xdotool mousemove 98 97
expect_ended "a pointer travel of 5 pixels up and left"
pass "the same to the upper left"

start_fullscreen
xdotool key space
expect_ended "a key press"
pass "a key press ends it"

start_fullscreen
xdotool click 1
expect_ended "a button press"
pass "a button press ends it"
