#!/usr/bin/env bash
# The page's step and drawing per frame in Debian's chromium beside the native step (world_bench,
# whole 32-bit frames 5,000 to 6,000) in one run, at scales 1, 2, 4 and 8 (the last in 800x600),
# with the running animation's frames per second and the browser's CPU time per frame, and the
# page's size gzipped. Given a second build of the
# preset web (another commit's, the baseline), its page takes turns with this one in each round.
# Usage: scripts/measure-web-page.sh [BUILD_DIR [WORLD_BENCH [BASELINE_BUILD_DIR]]]  (default
# build-web, the preset web, built, and its bench/world_bench)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build-web}" && pwd)
world_bench=${2:-$build/bench/world_bench}
page=$build/web/emscripten/web/zafimu.html
measure_page=$build/web/emscripten/web/zafimu-measure.html
modules=$build/javascript/node_modules
baseline=()
[ -z "${3:-}" ] || baseline=("$(cd "$3" && pwd)/web/emscripten/web/zafimu-measure.html")
for needed in "$page" "$measure_page" "$world_bench" "$modules/playwright-core" "${baseline[@]}"; do
    [ -e "$needed" ] || { echo "measure-web-page: $needed is missing; build the preset web" >&2; exit 1; }
done
echo "== native: world_bench, whole 32-bit frame (clear and step), frames 5,000 to 6,000"
"$world_bench" --benchmark_filter='whole_frame/32bpp_fast' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== browser: zafimu-measure.html in chromium at scales 1, 2, 4 and 8: step, canvas image and" \
     "putImageData, frames 5,001 to 6,000; then the browser's CPU time while it runs"
node "$here/bench/web_page_bench.mjs" "$measure_page" "$modules" 5 "${baseline[@]}"
echo "== the page: $(stat -c %s "$page") bytes, $(gzip -9c "$page" | wc -c) gzipped"
