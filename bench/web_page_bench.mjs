// The page's own cost in Debian's chromium at scale 1 (an 800x600 window), 2 (1400x1000), 4
// (3840x2160) and 8 (800x600 again: the middle of the frame shows), two figures per frame:
// - the page's work: frames 5,001 to 6,000 (the steady state that world_bench measures natively),
//   each stepped, drawn into the canvas image and put on the canvas, timed in the page by the
//   measuring hook window.zafimu.measure, which only zafimu-measure.html has;
// - the browser's: the CPU time of all its processes (the page, the compositor that enlarges and
//   draws the canvas, the rest) per frame shown, while the animation runs on for a few seconds.
// With a second page (another build's zafimu-measure.html, the baseline), the two pages take
// turns in each round.
// Usage: node web_page_bench.mjs MEASURE_PAGE NODE_MODULES [ROUNDS [BASELINE_MEASURE_PAGE]];
// prints one line per page, scale and round, then the median of each, in microseconds per frame.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, makePrivateEnvironment } from '../tests/web/private_chromium.mjs';
import { measureRefreshRate } from '../tests/web/refresh_rate.mjs';

const [pagePath, modules, roundsText, baselinePath] = process.argv.slice(2);
const rounds = Number(roundsText || 5);
const { chromium } = createRequire(path.resolve(modules, 'index.js'))('playwright-core');
const work = makePrivateEnvironment('zafimu-web-bench');
const windows = {
  1: { width: 800, height: 600 },
  2: { width: 1400, height: 1000 },
  4: { width: 3840, height: 2160 },
  8: { width: 800, height: 600 },
};
const scales = Object.keys(windows).map(Number);
const pages = baselinePath ? { baseline: baselinePath, page: pagePath } : { page: pagePath };
const liveSeconds = 5;
const ticksPerSecond = 100; // Linux's USER_HZ, the unit of /proc/PID/stat's CPU times

// The CPU time, in clock ticks, of every process started by this one (the browser's).
function browserCpuTicks() {
  const children = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // After the command's name in parentheses: state, parent, ... utime (14th field), stime.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  const pending = [...(children.get(process.pid) || [])];
  while (pending.length > 0) {
    const pid = pending.pop();
    total += ticks.get(pid);
    pending.push(...(children.get(pid) || []));
  }
  return total;
}

// Frames 5,001 to 6,000 timed by the measuring hook, then the running animation's frames per
// second and the browser's CPU time per frame.
async function measureOnce(file, scale) {
  const page = await browser.newPage({ viewport: windows[scale] });
  await page.goto(pathToFileURL(path.resolve(file)).href + `#frame=5000&scale=${scale}`);
  await page.waitForFunction(() => document.title === 'zafimu: frame 5000', null, {
    timeout: 300000,
  });
  const { stepMs, drawMs } = await page.evaluate(() => window.zafimu.measure(1000));
  // Without frame= the animation runs on from frame 6,000.
  await page.evaluate((fragment) => (window.location.hash = fragment), `scale=${scale}`);
  await page.waitForFunction(() => document.title === 'zafimu');
  await page.waitForTimeout(1000); // settle into the running animation
  const ticksBefore = browserCpuTicks();
  const refreshes = await measureRefreshRate(page, liveSeconds);
  const cpuMs = ((browserCpuTicks() - ticksBefore) * 1000) / ticksPerSecond;
  await page.close();
  return {
    pageUs: (stepMs + drawMs) * 1000,
    stepUs: stepMs * 1000,
    drawUs: drawMs * 1000,
    fps: refreshes.rate,
    cpuUs: (cpuMs * 1000) / refreshes.count,
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
let browser;
try {
  browser = await launchChromium(chromium);
  const results = {};
  for (let round = 1; round <= rounds; ++round) {
    for (const scale of scales) {
      for (const [name, file] of Object.entries(pages)) {
        const result = await measureOnce(file, scale);
        ((results[name] ??= {})[scale] ??= []).push(result);
        console.log(
          `browser round ${round}, ${name}, scale ${scale}: step and image ` +
            `${result.stepUs.toFixed(0)} us + putImageData ${result.drawUs.toFixed(0)} us = ` +
            `${result.pageUs.toFixed(0)} us per frame; running: ${result.fps.toFixed(1)} fps, ` +
            `browser CPU ${result.cpuUs.toFixed(0)} us per refresh`,
        );
      }
    }
  }
  console.log(`medians of ${rounds} rounds, on ${os.cpus().length} cores:`);
  for (const name of Object.keys(pages)) {
    const at = (scale, figure) => median(results[name][scale].map((result) => result[figure]));
    for (const scale of scales)
      console.log(
        `browser ${name}, scale ${scale}: page ${at(scale, 'pageUs').toFixed(0)} us per frame ` +
          `(${(at(scale, 'pageUs') / at(1, 'pageUs')).toFixed(2)} times scale 1), browser CPU ` +
          `${at(scale, 'cpuUs').toFixed(0)} us per refresh ` +
          `(${(at(scale, 'cpuUs') / at(1, 'cpuUs')).toFixed(2)} times scale 1) at ` +
          `${at(scale, 'fps').toFixed(1)} fps`,
      );
  }
} finally {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
