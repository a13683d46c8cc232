// The page's cost of making a picture of a 4000x3000 photo-like JPEG (the native picture
// benchmark's, written by `page_test_images --landscape-jpeg`) in Debian's chromium, timed in the
// page by the measuring hook's measurePicture, which only zafimu-measure.html has: the browser's
// decoding, the pixels read out into the module band by band and fitted there, and the module's
// conversion, each round in a fresh page. Given the native picture_bench, each round first runs
// its whole reading of the same file (read_picture: decoding, fitting, conversion) and its
// conversion of the fitted image alone, so that the two sides take turns under the same load.
// Usage: node web_picture_bench.mjs MEASURE_PAGE NODE_MODULES JPEG [ROUNDS [PICTURE_BENCH]];
// prints one line per round, then the medians, in milliseconds (the ratio as a plain number).
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, makePrivateEnvironment } from '../tests/web/private_chromium.mjs';

const [pagePath, modules, jpegPath, roundsText, pictureBench] = process.argv.slice(2);
const rounds = Number(roundsText || 10);
const { chromium } = createRequire(path.resolve(modules, 'index.js'))('playwright-core');
const work = makePrivateEnvironment('zafimu-web-picture-bench');
const parts = ['decodeMs', 'pixelsMs', 'conversionMs', 'totalMs'];
// With the native side, also the page's whole time over the native one's in the same round.
if (pictureBench) parts.push('nativeMs', 'nativeConversionMs', 'pageOverNative');

// The native side's wall times per picture, one Google Benchmark repetition each: the whole
// reading (nativeMs) and the conversion of the fitted image alone (nativeConversionMs, beside
// the page's conversionMs).
function measureNative() {
  const report = JSON.parse(
    execFileSync(
      pictureBench,
      ['--benchmark_filter=^(read_picture|convert_fitted)$', '--benchmark_format=json'],
      { encoding: 'utf8' },
    ),
  );
  const milliseconds = (name) => {
    const run = report.benchmarks.find((b) => b.name === name);
    if (run.time_unit !== 'ms') throw new Error(`picture_bench reports ${run.time_unit}`);
    return run.real_time;
  };
  return {
    nativeMs: milliseconds('read_picture'),
    nativeConversionMs: milliseconds('convert_fitted'),
  };
}

async function measureOnce(browser) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  await page.goto(pathToFileURL(path.resolve(pagePath)).href + '#frame=0');
  await page.waitForFunction(() => document.title === 'zafimu: frame 0');
  // The file as a person would choose it: a File from a file input, read where it lies.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'bench-file';
    document.body.append(input);
  });
  await page.setInputFiles('#bench-file', jpegPath);
  const times = await page.evaluate(() =>
    window.zafimu.measurePicture(document.getElementById('bench-file').files[0]),
  );
  await page.close();
  if (times.refusal) throw new Error(`no picture: ${times.refusal}`);
  return times;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const browser = await launchChromium(chromium);
try {
  const results = [];
  for (let round = 1; round <= rounds; ++round) {
    const native = pictureBench ? measureNative() : {};
    const times = { ...(await measureOnce(browser)), ...native };
    if (pictureBench) times.pageOverNative = times.totalMs / times.nativeMs;
    results.push(times);
    console.log(`round ${round}: ` + parts.map((p) => `${p} ${times[p].toFixed(1)}`).join(', '));
  }
  console.log(
    'median: ' + parts.map((p) => `${p} ${median(results.map((r) => r[p])).toFixed(1)}`).join(', '),
  );
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
