#!/usr/bin/env bash
# The page's step and drawing per frame in Debian's chromium beside the native step (world_bench,
# whole 32-bit frames 5,000 to 6,000) in one run, and the page's size gzipped.
# Usage: scripts/measure-web-page.sh [BUILD_DIR [WORLD_BENCH]]  (default build-web, the preset web,
# built, and its bench/world_bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-web}" && pwd)
world_bench=${2:-$build/bench/world_bench}
page=$build/web/emscripten/web/zafimu.html
measure_page=$build/web/emscripten/web/zafimu-measure.html
modules=$build/javascript/node_modules
for needed in "$page" "$measure_page" "$world_bench" "$modules/playwright-core"; do
    [ -e "$needed" ] || { echo "measure-web-page: $needed is missing; build the preset web" >&2; exit 1; }
done
echo "== native: world_bench, whole 32-bit frame (clear and step), frames 5,000 to 6,000"
"$world_bench" --benchmark_filter='whole_frame/32bpp_fast' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== browser: zafimu-measure.html in chromium, step, canvas order and putImageData, frames 5,001 to 6,000"
node "$here/bench/web_page_bench.mjs" "$measure_page" "$modules" 5
echo "== the page: $(stat -c %s "$page") bytes, $(gzip -9c "$page" | wc -c) gzipped"
