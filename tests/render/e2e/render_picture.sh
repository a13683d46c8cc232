#!/usr/bin/env bash
# zafimu-render --picture: the plant that --picture-png writes comes back as the plant, so every
# output with --picture plant.png is byte for byte the output without it, at 8, 16, 24 and 32 bits
# per pixel; a converted image's picture, written by --picture-png, is what shapes its stream; a
# file that gives no picture is one line naming it and the reason, status 2, and nothing is
# written; the rules a picture breaks are one line each, and the work goes on.
# Usage: RENDER=path/to/zafimu-render [SAMPLE_IMAGE=path/to/zafimu-sample-image] render_picture.sh
# (without SAMPLE_IMAGE the converted image is left out)
set -u
source "$(dirname "$0")/render_test_lib.sh"

# same_outputs WHAT ARGS...: every output of ARGS is the same bytes with --picture plant.png.
same_outputs() {
    local what=$1
    shift
    mkdir -p "$work/without" "$work/with"
    "$render" "$@" --raw "$work/without/f.raw" --png "$work/without/f.png" \
        --gif "$work/without/f.gif" --stream y4m >"$work/without/f.y4m" ||
        fail "$what: the render without --picture failed"
    "$render" --picture "$work/plant.png" "$@" --raw "$work/with/f.raw" --png "$work/with/f.png" \
        --gif "$work/with/f.gif" --stream y4m >"$work/with/f.y4m" 2>"$work/with.err" ||
        fail "$what: the render with --picture plant.png failed: $(cat "$work/with.err")"
    [ ! -s "$work/with.err" ] || check_failed "$what: the plant earned a line: $(cat "$work/with.err")"
    local output
    for output in f.raw f.png f.gif f.y4m; do
        cmp -s "$work/without/$output" "$work/with/$output" ||
            check_failed "$what: ${output#f.} differs with --picture plant.png"
    done
    pass "$what: raw, PNG, GIF and y4m the same bytes with --picture plant.png"
}

# The round trip: the plant as --picture-png writes it, and every output with it.
"$render" --picture-png "$work/plant.png" || fail "--picture-png plant.png failed"
for bpp in 8 16 24 32; do
    same_outputs "$bpp bits per pixel" --frames 40 --from 4 --every 3 --bpp "$bpp"
done
same_outputs "16 bits 5-5-5, scale 2" --frames 12 --bpp 16 --masks 7C00,03E0,001F --scale 2
"$render" --picture "$work/plant.png" --picture-png "$work/plant-again.png" ||
    check_failed "--picture plant.png --picture-png failed"
cmp -s "$work/plant.png" "$work/plant-again.png" ||
    check_failed "--picture-png of --picture plant.png differs from plant.png"
"$render" --frames 40 --bpp 16 --raw "$work/frame40.raw"
found=$("$render" --picture "$work/plant.png" --bpp 16 --find-frame "$work/frame40.raw" \
    --max-frames 50) || check_failed "--find-frame with --picture plant.png found nothing"
[ "$found" = "frame 40" ] || check_failed "--find-frame with --picture plant.png said '$found'"
pass "--picture-png and --find-frame with --picture plant.png as without it"

# A converted image: the picture --picture-png writes of it shapes the same stream as the image.
if [ -n "${SAMPLE_IMAGE:-}" ]; then
    "$SAMPLE_IMAGE" illustration "$work/illustration.png" || fail "zafimu-sample-image failed"
    "$render" --picture "$work/illustration.png" --picture-png "$work/converted.png" \
        --frames 30 --every 2 --gif "$work/image.gif" --raw "$work/image.raw" 2>"$work/err" ||
        fail "--picture illustration.png failed: $(cat "$work/err")"
    [ ! -s "$work/err" ] || check_failed "the illustration earned a line: $(cat "$work/err")"
    "$render" --picture "$work/converted.png" --frames 30 --every 2 --gif "$work/converted.gif" \
        --raw "$work/converted.raw" || fail "--picture converted.png failed"
    cmp -s "$work/image.raw" "$work/converted.raw" && cmp -s "$work/image.gif" "$work/converted.gif" ||
        check_failed "the picture written by --picture-png shapes another stream than its image"
    "$render" --frames 30 --raw "$work/plant.raw"
    ! cmp -s "$work/image.raw" "$work/plant.raw" ||
        check_failed "frame 30 with the illustration's picture is the plant's"
    pass "the illustration's picture, as --picture-png wrote it, gives its frames, not the plant's"
fi

# A file that gives no picture: status 2, one line that names the file and says why, and no
# output written or replaced, on standard output either.
mkdir "$work/out" "$work/directory"
mkfifo "$work/fifo"
printf 'not a picture\n' >"$work/text.png"
head -c 2000 "$work/plant.png" >"$work/truncated.png"
printf 'old bytes\n' >"$work/out/frame.png"
while IFS='|' read -r name reason; do
    file=$work/$name
    status=0
    "$render" --picture "$file" --frames 3 --png "$work/out/frame.png" --raw "$work/out/new.raw" \
        --stream raw >"$work/stream" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || check_failed "--picture $name: status $status, wanted 2"
    [ "$(wc -l <"$work/err")" = 1 ] || check_failed "--picture $name: not one line: $(cat "$work/err")"
    grep -qF "zafimu-render: $file: $reason" "$work/err" ||
        check_failed "--picture $name: the line is not 'zafimu-render: $file: $reason...': $(cat "$work/err")"
    [ "$(ls -A "$work/out")" = frame.png ] && [ "$(cat "$work/out/frame.png")" = "old bytes" ] ||
        check_failed "--picture $name: the outputs' folder changed: $(ls -A "$work/out")"
    [ ! -s "$work/stream" ] || check_failed "--picture $name: frames went to standard output"
done <<'EOF'
missing.png|cannot be opened: No such file or directory
directory|is a directory
fifo|is not a regular file
text.png|is not a PNG or JPEG image
truncated.png|the file ends before its image does
EOF
pass "files that give no picture: one line each, status 2, nothing written"

# Rules an image of the kind breaks, one line each naming it, and the frames still drawn: a pixel
# on the border and 18,000 white pixels or more (no walls at all), then white walls that close the
# centre in. Also without an output, which only checks the picture.
convert "$work/plant.png" +antialias -fill white -draw 'point 0,0' \
    -draw 'rectangle 500,380 619,469' -define png:color-type=2 "$work/border-and-walls.png"
convert "$work/plant.png" +antialias -fill none -stroke white -strokewidth 3 \
    -draw 'circle 320,240 330,240' -define png:color-type=2 "$work/closed.png"
while IFS='|' read -r name lines; do
    status=0
    "$render" --picture "$work/$name" --frames 5 --png "$work/$name-frame.png" \
        2>"$work/err" || status=$?
    [ "$status" = 0 ] || check_failed "--picture $name: status $status: $(cat "$work/err")"
    [ -s "$work/$name-frame.png" ] || check_failed "--picture $name: no frame written"
    [ "$(grep -c "^zafimu-render: $work/$name: " "$work/err")" = "$lines" ] &&
        [ "$(wc -l <"$work/err")" = "$lines" ] ||
        check_failed "--picture $name: wanted $lines line(s) naming the file, saw: $(cat "$work/err")"
done <<'EOF'
border-and-walls.png|2
closed.png|1
EOF
"$render" --picture "$work/border-and-walls.png" 2>"$work/err" || check_failed "--picture alone failed"
grep -q "outermost rows or columns (record 0 point 0 at 0,0)" "$work/err" &&
    grep -q "from 18,000 on there are no walls at all" "$work/err" ||
    check_failed "the border pixel and the walls are not named: $(cat "$work/err")"
"$render" --picture "$work/closed.png" 2>"$work/err"
grep -q "the white walls close the centre in" "$work/err" ||
    check_failed "the closed centre is not named: $(cat "$work/err")"
pass "a border pixel, too many walls and a closed centre: a line each, frames still drawn"

finish_checks "renderer picture"
