#!/usr/bin/env bash
# zafimu-render from the outside: exit codes, one-line errors, output sizes, no partial files,
# and finding a rendered frame again by its bytes.
# Usage: RENDER=path/to/zafimu-render render_cli.sh
set -u
source "$(dirname "$0")/render_test_lib.sh"

expect_status() { # expected-status description command...
    local want=$1 what=$2
    shift 2
    "$@" >"$work/stdout" 2>"$work/stderr"
    local got=$?
    [ "$got" -eq "$want" ] || check_failed "$what: exit $got, wanted $want ($(cat "$work/stderr"))"
}

# Bad arguments: status 2 and exactly one line on standard error.
# Options that the outputs given would ignore are bad arguments too.
for args in "--frames -3" "--bpp 15" "--masks 1,2" "--nonsense" "--png" "--scale 0" "--scale 9" \
    "--scale 2x" "--every 2" "--gif-delay 4" "--max-frames 5" "--scale 2"; do
    # shellcheck disable=SC2086
    expect_status 2 "zafimu-render $args" "$render" $args
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || check_failed "zafimu-render $args: not one line of error"
done
expect_status 0 "--help" "$render" --help

# Frames at every depth have 640 x 480 x bytes per pixel bytes, and a PNG beside them.
for bpp in 8 16 24 32; do
    expect_status 0 "render at $bpp bits" "$render" --frames 3 --bpp "$bpp" \
        --raw "$work/f$bpp.raw" --png "$work/f$bpp.png"
    size=$(stat -c %s "$work/f$bpp.raw")
    [ "$size" -eq $((640 * 480 * bpp / 8)) ] || check_failed "$bpp-bit raw frame has $size bytes"
    head -c 8 "$work/f$bpp.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' ||
        check_failed "$bpp-bit PNG lacks the PNG signature"
done

# An output that cannot be written: status 2, and nothing half-written anywhere.
mkdir "$work/out"
expect_status 2 "unwritable PNG" "$render" --png "$work/out/missing/frame.png"
expect_status 2 "unwritable raw" "$render" --raw "$work/out/missing/frame.raw"
[ -z "$(ls -A "$work/out")" ] || check_failed "files left behind: $(ls -A "$work/out")"

# The same frame twice is the same bytes, and --find-frame names it.
"$render" --frames 40 --bpp 16 --raw "$work/again.raw" >/dev/null 2>&1
"$render" --frames 40 --bpp 16 --raw "$work/first.raw" >/dev/null 2>&1
cmp -s "$work/again.raw" "$work/first.raw" || check_failed "frame 40 differs between runs"
expect_status 0 "find frame 40" "$render" --bpp 16 --find-frame "$work/first.raw" --max-frames 60
grep -qx "frame 40" "$work/stdout" || check_failed "find-frame said '$(cat "$work/stdout")'"
expect_status 1 "frame 40 is not among the first 39" \
    "$render" --bpp 16 --find-frame "$work/first.raw" --max-frames 39
expect_status 2 "a file of the wrong size" "$render" --bpp 32 --find-frame "$work/first.raw"

finish_checks renderer
