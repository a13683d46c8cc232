#!/usr/bin/env bash
# zafimu -picture on Xvfb: one PNG (a sample image that the project's own tool draws now, with no
# colour-profile chunk) gives the same frames in the saver as in zafimu-render --picture, after
# -frames N with shared memory and without, and while it runs; a file that gives no picture is one
# line on standard error naming the file and the reason, and the saver shows the embedded plant; a
# rule the picture breaks is one line, and the saver goes on with it.
# Usage: saver_picture.sh   (SAMPLE_IMAGE, the tool zafimu-sample-image, comes from CTest)
source "$(dirname "$0")/x_test_lib.sh"
: "${SAMPLE_IMAGE:?}"
start_xvfb 1024x768x24
image=$work/illustration.png
"$SAMPLE_IMAGE" illustration "$image" || fail "zafimu-sample-image could not write $image"

# grab_centre FILE: the 640x480 centre of the 800x600 window.
grab_centre() { "$PROBE" grab "$window" 80 60 640 480 "$1" >/dev/null; }

# The picture's frames differ from the plant's, or the comparisons below would show nothing.
"$RENDER" --frames 37 --raw "$work/plant37.raw"
"$RENDER" --picture "$image" --frames 37 --raw "$work/picture37.raw"
"$RENDER" --picture "$image" --frames 300 --raw "$work/picture300.raw"
! cmp -s "$work/plant37.raw" "$work/picture37.raw" ||
    fail "frame 37 of the illustration's picture is the plant's: the test would show nothing"

open_window 800 600
# After -frames N the window holds exactly frame N, with either way of copying.
for frames in 37 300; do
    for copy in "" -no-shm; do
        "$ZAFIMU" -window-id "$window" -picture "$image" -frames "$frames" $copy 2>"$work/zafimu.err" ||
            fail "-picture -frames $frames $copy failed: $(cat "$work/zafimu.err")"
        grab_centre "$work/centre.raw"
        cmp -s "$work/centre.raw" "$work/picture$frames.raw" ||
            fail "-frames $frames ${copy:-(MIT-SHM)}: the window differs from zafimu-render --picture"
        [ ! -s "$work/zafimu.err" ] || fail "zafimu wrote to stderr: $(cat "$work/zafimu.err")"
    done
done
pass "-frames 37 and 300 with -picture equal zafimu-render --picture, with MIT-SHM and without"

# While it runs, the window shows frames of the picture's animation, one after another.
"$ZAFIMU" -window-id "$window" -picture "$image" 2>"$work/zafimu.err" &
saver=$!
started_pids+=("$saver")
shown=$(find_shown_frame "$window" 80 60 --picture "$image" --bpp 32) ||
    fail "the running saver shows no frame of the illustration's animation"
later=$(find_frame_after "$shown" "$window" 80 60 --picture "$image" --bpp 32) ||
    fail "the illustration's animation did not advance from frame $shown"
kill -TERM "$saver"
wait_for_exit "$saver" 5
[ "$exit_status" = 0 ] || fail "SIGTERM gave status $exit_status"
[ ! -s "$work/zafimu.err" ] || fail "zafimu wrote to stderr: $(cat "$work/zafimu.err")"
pass "the running saver showed frames $shown and $later of the illustration's animation"

# A file that gives no picture: one line with the file and the reason, and the plant shows.
mkdir "$work/directory"
printf 'not a picture\n' >"$work/text.png"
head -c 2000 "$image" >"$work/truncated.png"
while IFS='|' read -r name reason; do
    file=$work/$name
    status=0
    "$ZAFIMU" -window-id "$window" -picture "$file" -frames 37 2>"$work/zafimu.err" || status=$?
    [ "$status" = 0 ] || fail "-picture $name: status $status: $(cat "$work/zafimu.err")"
    [ "$(wc -l <"$work/zafimu.err")" = 1 ] ||
        fail "-picture $name: not one line on stderr: $(cat "$work/zafimu.err")"
    grep -qxF "zafimu: $file: $reason; showing the embedded plant instead" "$work/zafimu.err" ||
        fail "-picture $name: wanted 'zafimu: $file: $reason; showing the embedded plant instead', saw: $(cat "$work/zafimu.err")"
    grab_centre "$work/centre.raw"
    cmp -s "$work/centre.raw" "$work/plant37.raw" || fail "-picture $name: the window does not show the plant"
done <<'EOF'
missing.png|cannot be opened: No such file or directory
directory|is a directory, not an image
text.png|is not a PNG or JPEG image
truncated.png|the file ends before its image does
EOF
pass "files that give no picture: one line each, and the plant's frame 37 shows"

# A picture of the kind that breaks a rule (a coloured pixel on the border): one line naming the
# file, and the saver shows the frames that picture gives in zafimu-render, as set-up takes it.
"$RENDER" --picture-png "$work/plant.png"
convert "$work/plant.png" -fill white -draw 'point 0,0' -define png:color-type=2 "$work/border.png"
"$RENDER" --picture "$work/border.png" --frames 37 --raw "$work/border37.raw" 2>/dev/null
"$ZAFIMU" -window-id "$window" -picture "$work/border.png" -frames 37 2>"$work/zafimu.err" ||
    fail "-picture border.png failed: $(cat "$work/zafimu.err")"
[ "$(wc -l <"$work/zafimu.err")" = 1 ] &&
    grep -q "^zafimu: $work/border.png: .*outermost rows or columns" "$work/zafimu.err" ||
    fail "-picture border.png: wanted one line naming the border pixel, saw: $(cat "$work/zafimu.err")"
grab_centre "$work/centre.raw"
cmp -s "$work/centre.raw" "$work/border37.raw" ||
    fail "-picture border.png: the window differs from zafimu-render --picture border.png"
pass "a border pixel: one line naming it, and the frames of the picture as zafimu-render has them"
