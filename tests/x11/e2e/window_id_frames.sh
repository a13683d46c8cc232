#!/usr/bin/env bash
# zafimu -window-id on an Xvfb screen of a given depth: the window's 640x480 centre equals, pixel
# for pixel, the frame zafimu-render makes in that format, while it runs and after -frames N; the
# rest of the window is black; a smaller window shows the frame's middle at -scale 1 and the whole
# frame reduced by default; both ways of copying (MIT-SHM and plain XPutImage) agree.
# Usage: window_id_frames.sh SCREEN_DEPTH WINDOW_DEPTH BPP [--masks R,G,B]
# (WINDOW_DEPTH 0: the screen's default visual)
source "$(dirname "$0")/x_test_lib.sh"
screen_depth=$1 window_depth=$2 bpp=$3; shift 3
format=(--bpp "$bpp" "$@")
start_xvfb "1024x768x$screen_depth"
label="depth $screen_depth"
[ "$window_depth" = 0 ] || label="$label, window depth $window_depth"

# expect_black X Y W H: that part of the window is black (pixel value 0).
expect_black() {
    "$PROBE" grab "$window" "$1" "$2" "$3" "$4" "$work/part.raw" >/dev/null
    cmp -s -n "$(stat -c %s "$work/part.raw")" "$work/part.raw" /dev/zero ||
        fail "$label: the window is not black at $1,$2 ${3}x$4"
}

bytes=$((bpp / 8))

# While running at the default pace, what the window shows is some frame of the animation.
open_window 800 600 "$window_depth"
"$ZAFIMU" -window-id "$window" 2>"$work/zafimu.err" &
saver=$!
started_pids+=("$saver")
shown=$(find_shown_frame "$window" 80 60 "${format[@]}") || fail "$label: the window shows no frame of the animation"
later=$(find_frame_after "$shown" "$window" 80 60 "${format[@]}") ||
    fail "$label: the animation did not advance from frame $shown"
if [ "$bpp" = 8 ]; then
    # The window shows the palette's colours while zafimu runs, and gets its colormap back after.
    "$PROBE" colormap "$window" >"$work/colours"
    for cell in "0 0 0 0" "28 0 255 0" "100 109 36 0" "147 145 145 255" "241 255 145 85" \
        "255 255 255 255"; do
        grep -qx "$cell" "$work/colours" || fail "$label: colormap cell not '$cell'"
    done
    before_colormap=$(head -1 "$work/colours")
fi
kill -TERM "$saver"
wait_for_exit "$saver" 5
[ "$exit_status" = 0 ] || fail "$label: SIGTERM gave status $exit_status"
[ ! -s "$work/zafimu.err" ] || fail "$label: zafimu wrote to stderr: $(cat "$work/zafimu.err")"
if [ "$bpp" = 8 ]; then
    after_colormap=$("$PROBE" colormap "$window" | awk 'NR == 1')
    [ "$after_colormap" != "$before_colormap" ] || fail "$label: the window kept zafimu's colormap"
    pass "$label: the window showed the 3-3-2 palette and got its own colormap back"
fi
pass "$label: running window showed frames $shown and $later; SIGTERM gave status 0"

# A fixed frame count leaves exactly that frame behind, both with and without shared memory.
"$RENDER" --frames 37 "${format[@]}" --raw "$work/expected.raw"
for copy in "" -no-shm; do
    "$ZAFIMU" -window-id "$window" -frames 37 $copy || fail "$label: -frames 37 $copy failed"
    "$PROBE" grab "$window" 80 60 640 480 "$work/centre.raw" >/dev/null
    cmp -s "$work/centre.raw" "$work/expected.raw" ||
        fail "$label: the window's centre differs from frame 37 ${copy:-(shm)}"
    expect_black 0 0 800 60
    expect_black 0 540 800 60
    expect_black 0 60 80 480
    expect_black 720 60 80 480
    pass "$label: -frames 37 ${copy:-with MIT-SHM} left frame 37 centred on black"
done
close_window

# A window smaller than the frame shows the frame's middle at -scale 1...
open_window 500 400 "$window_depth"
"$ZAFIMU" -window-id "$window" -scale 1 -frames 37 || fail "$label: small window failed"
"$PROBE" grab "$window" 0 0 500 400 "$work/small.raw" >/dev/null
: >"$work/middle.raw"
for y in $(seq 40 439); do
    dd if="$work/expected.raw" bs="$bytes" skip=$((y * 640 + 70)) count=500 status=none >>"$work/middle.raw"
done
cmp -s "$work/small.raw" "$work/middle.raw" || fail "$label: the small window does not show the frame's middle"
# ... and all of it, halved to 320x240 with each 2x2 block's brightest pixel, by default.
"$ZAFIMU" -window-id "$window" -frames 37 || fail "$label: small window at the default scale failed"
"$PROBE" grab "$window" 90 80 320 240 "$work/reduced.raw" >/dev/null
"$PROBE" reduce "$window" "$work/expected.raw" 2 "$work/expected-reduced.raw"
cmp -s "$work/reduced.raw" "$work/expected-reduced.raw" ||
    fail "$label: the small window does not show frame 37 reduced by 2"
expect_black 0 0 500 80
expect_black 0 320 500 80
expect_black 0 80 90 240
expect_black 410 80 90 240
close_window
pass "$label: a 500x400 window shows the frame's middle at -scale 1, all of it halved by default"
