#!/usr/bin/env bash
# zafimu -scale: a window that holds the frame 2 or 3 times over shows it at that multiple by
# default, pixel for pixel what zafimu-render --scale makes (whose k x k blocks are one colour
# each and sample back to the frame: render_animation.sh), with MIT-SHM and without; a fixed
# scale too large for the window shows the middle; a window smaller than the frame shows all of
# it, reduced.
source "$(dirname "$0")/x_test_lib.sh"
start_xvfb 2048x1536x24

# crop FILE WIDTH X Y W H OUT: part of a raw 32-bit image.
crop() {
    local file=$1 width=$2 x=$3 y=$4 w=$5 h=$6 out=$7 row
    : >"$out"
    for row in $(seq "$y" $((y + h - 1))); do
        dd if="$file" bs=4 skip=$((row * width + x)) count="$w" status=none >>"$out"
    done
}

for k in 2 3; do
    "$RENDER" --frames 37 --scale "$k" --raw "$work/expected-$k.raw"
    open_window $((640 * k)) $((480 * k))
    for copy in "" -no-shm; do
        "$ZAFIMU" -window-id "$window" -frames 37 $copy || fail "x$k $copy: zafimu failed"
        "$PROBE" grab "$window" 0 0 $((640 * k)) $((480 * k)) "$work/shown.raw" >/dev/null
        cmp -s "$work/shown.raw" "$work/expected-$k.raw" ||
            fail "a $((640 * k))x$((480 * k)) window ${copy:-with MIT-SHM} does not show frame 37 at x$k"
    done
    close_window
    pass "a $((640 * k))x$((480 * k)) window shows frame 37 at x$k by default, with and without MIT-SHM"
done

# -scale 3 in a window that holds only twice the frame: the middle of the x3 frame.
open_window 1000 800
"$ZAFIMU" -window-id "$window" -scale 3 -frames 37 || fail "-scale 3 in 1000x800 failed"
"$PROBE" grab "$window" 0 0 1000 800 "$work/shown.raw" >/dev/null
crop "$work/expected-3.raw" 1920 460 320 1000 800 "$work/middle.raw"
cmp -s "$work/shown.raw" "$work/middle.raw" || fail "-scale 3 in 1000x800 does not show the middle"
close_window
pass "-scale 3 in a 1000x800 window shows the middle of the x3 frame"

# A 200x150 window (a preview pane): the whole frame reduced by 4 to 160x120, centred. Frame 600,
# when the stream has spread, drawn as fast as it goes.
"$RENDER" --frames 600 --raw "$work/expected-1.raw"
open_window 200 150
"$ZAFIMU" -window-id "$window" -delay 0 -frames 600 || fail "the 200x150 window failed"
"$PROBE" grab "$window" 20 15 160 120 "$work/shown.raw" >/dev/null
"$PROBE" reduce "$window" "$work/expected-1.raw" 4 "$work/reduced.raw"
cmp -s "$work/shown.raw" "$work/reduced.raw" || fail "the 200x150 window does not show frame 600 reduced by 4"
"$PROBE" grab "$window" 0 0 200 15 "$work/top.raw" >/dev/null
cmp -s -n "$(stat -c %s "$work/top.raw")" "$work/top.raw" /dev/zero || fail "the 200x150 window is not black above the frame"
lit=$(od -An -v -tu4 -w4 "$work/shown.raw" | awk '$1 % 16777216 != 0 { n++ } END { print n + 0 }')
[ "$lit" -gt 1000 ] || fail "the reduced frame shows only $lit lit pixels"
close_window
pass "a 200x150 window shows all of frame 600 reduced by 4 ($lit lit pixels of 19200)"

# -scale 8 on an 800x600 window holds only the 800x600 pixels that show of the 5120x3840 frame:
# the memory it maps (its images, shared or not, whether written or not) is at most twice those
# pixels' bytes above the same saver's at -scale 1.
mapped_kib() { awk '/^VmSize:/ { print $2 }' "/proc/$1/status"; }
# window_lit: the window shows particles (its images are made and written).
window_lit() {
    "$PROBE" grab "$window" 0 0 800 600 "$work/shown.raw" >/dev/null 2>&1 || return 1
    [ "$(od -An -v -tu4 -w4 "$work/shown.raw" | awk '$1 % 16777216 != 0 { n++ } END { print n + 0 }')" -gt 500 ]
}
declare -A mapped
open_window 800 600
for k in 1 8; do
    "$ZAFIMU" -window-id "$window" -scale "$k" &
    saver=$!
    started_pids+=("$saver")
    wait_until 10 window_lit || fail "-scale $k in 800x600 shows no particles"
    mapped[$k]=$(mapped_kib "$saver")
    kill -TERM "$saver"
    wait_for_exit "$saver" 10
done
close_window
shown_kib=$((800 * 600 * 4 / 1024))
extra=$((mapped[8] - mapped[1]))
[ "$extra" -lt $((2 * shown_kib)) ] ||
    fail "-scale 8 in 800x600 holds $extra KiB more than -scale 1, not under twice the $shown_kib KiB shown"
pass "-scale 8 in 800x600 holds $extra KiB more than -scale 1 (the shown part: $shown_kib KiB)"
