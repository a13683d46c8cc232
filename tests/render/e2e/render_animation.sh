#!/usr/bin/env bash
# zafimu-render's animated outputs from the command line: a raw stream holds exactly the frames
# --raw writes, a GIF holds the chosen frames, --scale enlarges every output into crisp squares,
# the progress bar shows on a terminal only, and binary frames are never sent to a terminal.
# Usage: RENDER=path/to/zafimu-render render_animation.sh
set -euo pipefail
source "$(dirname "$0")/render_test_lib.sh"

# Frames 3, 5 and 7 at 16 bits, as a raw stream, one after another.
"$render" --frames 7 --from 3 --every 2 --bpp 16 --stream raw >"$work/stream.raw"
size=$((640 * 480 * 2))
[ "$(stat -c %s "$work/stream.raw")" = $((3 * size)) ] || fail "the stream does not hold 3 frames"
index=0
for number in 3 5 7; do
    "$render" --frames "$number" --bpp 16 --raw "$work/expected.raw"
    cmp -s <(tail -c +$((index * size + 1)) "$work/stream.raw" | head -c "$size") "$work/expected.raw" ||
        fail "frame $number of the stream differs from --raw"
    index=$((index + 1))
done
pass "a raw stream of frames 3, 5 and 7 equals their --raw files"

"$render" --frames 30 --every 3 --gif "$work/a.gif" --png "$work/last.png"
identify "$work/a.gif" >"$work/identify.txt"
[ "$(wc -l < "$work/identify.txt")" = 10 ] || fail "the GIF does not hold 10 frames"
grep -q '^[^ ]*\[0\] GIF 640x480 ' "$work/identify.txt" || fail "the GIF is not 640x480"
pass "a GIF of every third frame of 1..30 holds 10 frames"

# A GIF beside outputs at another depth: every output is what it would be alone, at the depth it
# was asked for; the GIF is at 8 bits, as always.
# beside_gif "FORMAT" "GIF'S OWN OPTIONS" OUTPUTS...: the OUTPUTS name files "out.*" in $work.
beside_gif() {
    local format=$1 gif_format=$2 file every=()
    shift 2
    [[ " $* " != *" --stream "* ]] || every=(--every 3)
    (cd "$work" && "$render" --frames 12 --every 3 $format --gif both.gif "$@" >out.stream &&
        mkdir alone && cd alone && "$render" --frames 12 --every 3 $gif_format --gif both.gif &&
        "$render" --frames 12 "${every[@]}" $format "$@" >out.stream) ||
        fail "$format $*: a render failed"
    for file in both.gif out.raw out.png out.stream; do
        [ ! -e "$work/alone/$file" ] || cmp -s "$work/$file" "$work/alone/$file" ||
            fail "$format --gif with $*: $file differs from a render of it alone"
    done
    rm -rf "$work"/both.gif "$work"/out.* "$work/alone"
}
beside_gif "--bpp 32" "" --raw out.raw --png out.png
beside_gif "--bpp 16 --masks 7C00,03E0,001F" "" --stream raw
beside_gif "--bpp 24 --scale 2" "--scale 2" --raw out.raw --stream y4m
pass "a GIF beside raw, PNG and stream outputs at 16, 24 and 32 bits leaves each as it is alone"

# --scale K: each K x K block is one colour (averaging the blocks and spreading them again changes
# nothing) and sampling one pixel per block gives the frame back.
"$render" --frames 600 --png "$work/x1.png"
for k in 2 3; do
    "$render" --frames 600 --scale "$k" --png "$work/x$k.png"
    size=$(identify -format '%wx%h' "$work/x$k.png")
    [ "$size" = $((640 * k))x$((480 * k)) ] || fail "--scale $k PNG is $size"
    convert "$work/x$k.png" -scale 640x480! -scale "$size!" "$work/blocks.png"
    [ "$(compare -metric AE "$work/x$k.png" "$work/blocks.png" null: 2>&1)" = 0 ] ||
        fail "--scale $k: some $k x $k block holds more than one colour"
    convert "$work/x$k.png" -sample 640x480! "$work/sampled.png"
    [ "$(compare -metric AE "$work/x1.png" "$work/sampled.png" null: 2>&1)" = 0 ] ||
        fail "--scale $k: the blocks are not the frame's pixels"
done
"$render" --frames 7 --from 6 --bpp 16 --scale 2 --stream raw >"$work/stream.raw"
"$render" --frames 7 --bpp 16 --scale 2 --raw "$work/x2.raw"
size=$((1280 * 960 * 2))
[ "$(stat -c %s "$work/stream.raw")" = $((2 * size)) ] || fail "the x2 stream does not hold 2 frames"
cmp -s <(tail -c "$size" "$work/stream.raw") "$work/x2.raw" || fail "the x2 stream's frame 7 differs from --raw"
"$render" --frames 1 --scale 3 --stream y4m >"$work/x3.y4m"
head -1 "$work/x3.y4m" | grep -q '^YUV4MPEG2 W1920 H1440 ' || fail "the x3 y4m stream does not say 1920x1440"
[ "$(stat -c %s "$work/x3.y4m")" = $(($(head -1 "$work/x3.y4m" | wc -c) + 6 + 1920 * 1440 * 3)) ] ||
    fail "the x3 y4m frame does not hold three 1920x1440 planes"
"$render" --frames 6 --every 3 --scale 2 --gif "$work/x2.gif"
identify "$work/x2.gif" >"$work/identify.txt"
grep -q '^[^ ]*\[0\] GIF 1280x960 ' "$work/identify.txt" || fail "the x2 GIF is not 1280x960"
pass "--scale 2 and 3: crisp squares of the frame's pixels in PNG and raw streams, y4m and GIF sizes"

status=0
"$render" --frames 3 --gif "$work/missing/a.gif" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ ! -e "$work/missing/a.gif" ] || fail "an unwritable GIF gave status $status"
pass "an unwritable GIF path gives status 2 and no file"

# The progress bar: drawn on a terminal for a render of more than a second (5,000 frames take
# several), never into a file.
script -qefc "$render --frames 5000 --raw $work/on-terminal.raw" "$work/typescript" >"$work/terminal.txt"
grep -q '100%  5000/5000 frames' "$work/terminal.txt" || fail "no progress bar on a terminal: $(cat "$work/terminal.txt")"
"$render" --frames 5000 --raw "$work/into-file.raw" 2>"$work/err"
[ ! -s "$work/err" ] || fail "a progress bar went into a file"
pass "the progress bar shows on a terminal and not in a file"

status=0
script -qefc "$render --frames 2 --stream raw" "$work/typescript" >"$work/terminal.txt" || status=$?
[ "$status" = 2 ] && grep -q 'standard output' "$work/terminal.txt" || fail "--stream to a terminal gave status $status"
pass "--stream refuses to write frames to a terminal"

# The README's animation is what the command under it makes today.
readme_gif=$(cd "$(dirname "$0")/../../.." && pwd)/docs/zafimu.gif
"$render" --frames 1800 --every 8 --gif "$work/readme.gif"
cmp -s "$work/readme.gif" "$readme_gif" || fail "docs/zafimu.gif is not what its command makes now"
pass "docs/zafimu.gif equals a fresh render"
