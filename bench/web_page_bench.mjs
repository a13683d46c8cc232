// The page's own timing in Debian's chromium: frames 5,001 to 6,000 (the steady state that
// world_bench measures natively), each stepped, drawn into the canvas image and put on the
// canvas, at scale 1 (an 800x600 window) and 2 (1400x1000). It loads zafimu-measure.html, the page
// with the measuring hook window.zafimu.measure, which the shipped zafimu.html leaves out.
// Usage: node web_page_bench.mjs MEASURE_PAGE NODE_MODULES [ROUNDS]; prints one line per round and
// the median and the best round of each scale, in microseconds per frame.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, makePrivateEnvironment } from '../tests/web/private_chromium.mjs';

const [pagePath, modules, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const { chromium } = createRequire(path.resolve(modules, 'index.js'))('playwright-core');
const work = makePrivateEnvironment('zafimu-web-bench');
const windows = { 1: { width: 800, height: 600 }, 2: { width: 1400, height: 1000 } };
let browser;
try {
  browser = await launchChromium(chromium);
  const totals = { 1: [], 2: [] };
  for (let round = 1; round <= rounds; ++round) {
    for (const scale of [1, 2]) {
      const page = await browser.newPage({ viewport: windows[scale] });
      await page.goto(pathToFileURL(path.resolve(pagePath)).href + '?frame=5000');
      await page.waitForFunction(() => document.title === 'zafimu: frame 5000', null, {
        timeout: 300000,
      });
      const { stepMs, drawMs } = await page.evaluate(() => window.zafimu.measure(1000));
      const total = (stepMs + drawMs) * 1000;
      totals[scale].push(total);
      console.log(
        `browser round ${round}, scale ${scale}: step and image ` +
          `${(stepMs * 1000).toFixed(0)} us + putImageData ${(drawMs * 1000).toFixed(0)} us ` +
          `= ${total.toFixed(0)} us per frame`,
      );
      await page.close();
    }
  }
  for (const scale of [1, 2]) {
    const sorted = totals[scale].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(
      `browser scale ${scale}: median ${median.toFixed(0)} us, ` +
        `best ${sorted[0].toFixed(0)} us per frame`,
    );
  }
} finally {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
