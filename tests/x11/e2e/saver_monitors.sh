#!/usr/bin/env bash
# zafimu -fullscreen on a server with two monitors (Xephyr with Xinerama): one window covers both,
# and each monitor shows the same frame in its own centre; nothing is drawn anywhere else, so no
# frame crosses the seam. -window-id on the same server still shows one frame.
source "$(dirname "$0")/x_test_lib.sh"
start_two_heads 1024x768 800x600

# count_lit FILE: pixels of a 32-bit grab that are not black.
count_lit() {
    od -An -v -tu4 -w4 "$1" | awk '$1 % 16777216 != 0 { n++ } END { print n + 0 }'
}

# expect_black WINDOW X Y W H WHAT
expect_black() {
    "$PROBE" grab "$1" "$2" "$3" "$4" "$5" "$work/part.raw" >/dev/null
    local lit
    lit=$(count_lit "$work/part.raw")
    [ "$lit" = 0 ] || fail "$6 is not black: $lit lit pixels"
}

xdotool mousemove 512 384
# One frame every 3 s, so both monitors can be grabbed while they show the same one.
"$ZAFIMU" -fullscreen -delay 3000000 2>"$work/err" & saver=$!
started_pids+=("$saver")
wait_for_saver_window "$saver" 192 144
geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 1824x768 ] || fail "the full-screen window is $geometry, not 1824x768"
left=$(find_shown_frame "$window" 192 144 --bpp 32) || fail "the left monitor shows no frame in its centre"
right=$(find_shown_frame "$window" 1104 60 --bpp 32) || fail "the right monitor shows no frame in its centre"
[ "$left" = "$right" ] || fail "the monitors show frames $left and $right"
pass "both monitors show frame $left in their centres"

expect_black "$window" 0 0 1024 144 "the left monitor above the frame"
expect_black "$window" 0 624 1024 144 "the left monitor below the frame"
expect_black "$window" 0 144 192 480 "the left monitor left of the frame"
expect_black "$window" 832 144 192 480 "the left monitor right of the frame, up to the seam"
expect_black "$window" 1024 0 80 600 "the right monitor left of the frame, from the seam"
expect_black "$window" 1744 0 80 600 "the right monitor right of the frame"
expect_black "$window" 1104 0 640 60 "the right monitor above the frame"
expect_black "$window" 1104 540 640 60 "the right monitor below the frame"
pass "nothing else is drawn"

xdotool mousemove 1420 300
wait_for_exit "$saver" 5
[ "$exit_status" = 0 ] || fail "pointer travel onto the right monitor ended it with $exit_status"
[ ! -s "$work/err" ] || fail "zafimu printed $(cat "$work/err")"
pass "pointer travel onto the other monitor ends it"

# A window given by id that lies across the seam shows one frame, as before.
open_window 1824 768
"$ZAFIMU" -window-id "$window" -delay 3000000 2>"$work/err" & saver=$!
started_pids+=("$saver")
frame=$(find_shown_frame "$window" 592 144 --bpp 32) || fail "-window-id: no frame in the window's centre"
pass "-window-id across the seam shows frame $frame once, in the window's centre"
