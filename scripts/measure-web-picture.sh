#!/usr/bin/env bash
# The page's cost of making a picture of a 4000x3000 photo-like JPEG in Debian's chromium, beside
# the native whole reading of the same file and the native conversion alone (picture_bench's
# read_picture and convert_fitted), the two sides taking turns in each round.
# Usage: scripts/measure-web-picture.sh [BUILD_DIR [ROUNDS]]  (default build-web, the preset web,
# built, and 10 rounds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-web}" && pwd)
rounds=${2:-10}
measure_page=$build/web/emscripten/web/zafimu-measure.html
modules=$build/javascript/node_modules
picture_bench=$build/bench/picture_bench
image_writer=$build/tests/web/page_test_images
for needed in "$measure_page" "$picture_bench" "$image_writer" "$modules/playwright-core"; do
    [ -e "$needed" ] || { echo "measure-web-picture: $needed is missing; build the preset web" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zafimu-web-picture-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$image_writer" --landscape-jpeg "$work/landscape-4000x3000.jpg"
echo "== a 4000x3000 JPEG ($(stat -c %s "$work/landscape-4000x3000.jpg") bytes) into a picture:" \
     "zafimu-measure.html in chromium (decoding, pixels into the module, conversion) and" \
     "picture_bench's read_picture and convert_fitted, taking turns; milliseconds"
node "$here/bench/web_picture_bench.mjs" "$measure_page" "$modules" \
    "$work/landscape-4000x3000.jpg" "$rounds" "$picture_bench"
