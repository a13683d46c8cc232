// zafimu.html in Debian's chromium, driven by playwright-core: the screen shows the renderer's
// frames pixel for pixel, each frame pixel K x K device pixels, whether the browser enlarges the
// canvas or the page does; the parameters at load and when the fragment changes, the progress of
// a long trip to a frame, pacing, the frame rate, full screen, no request, no console message,
// memory flat while it runs, and at scale 8 memory only for what shows;
// pictures from image files (picture=URL, a dropped file, the file chooser) give the renderer's
// frames with the same picture, and files that give none leave the picture as it was. The tests
// that count frames use zafimu-measure.html, the same page with the measuring hook window.zafimu.
// Environment (CTest sets it): ZAFIMU_WEB_PAGE, ZAFIMU_WEB_MEASURE_PAGE, ZAFIMU_RENDER,
// ZAFIMU_WEB_TEST_IMAGES (the program that writes the image files), ZAFIMU_NODE_MODULES,
// ZAFIMU_CHROMIUM; optional ZAFIMU_WEB_RUN_SECONDS (the memory run, default 60) and
// ZAFIMU_WEB_SCREENSHOT (a PNG path for the README's picture).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launchChromium, makePrivateEnvironment } from './private_chromium.mjs';

const pagePath = process.env.ZAFIMU_WEB_PAGE;
const measurePagePath = process.env.ZAFIMU_WEB_MEASURE_PAGE;
const renderer = process.env.ZAFIMU_RENDER;
const testImageWriter = process.env.ZAFIMU_WEB_TEST_IMAGES;
const chromiumPath = process.env.ZAFIMU_CHROMIUM || '/usr/bin/chromium';
const runSeconds = Number(process.env.ZAFIMU_WEB_RUN_SECONDS || 60);
for (const [name, value] of [
  ['ZAFIMU_WEB_PAGE', pagePath],
  ['ZAFIMU_WEB_MEASURE_PAGE', measurePagePath],
  ['ZAFIMU_RENDER', renderer],
  ['ZAFIMU_WEB_TEST_IMAGES', testImageWriter],
  ['ZAFIMU_NODE_MODULES', process.env.ZAFIMU_NODE_MODULES],
])
  assert.ok(value, name + ' is not set');

const require = createRequire(path.join(process.env.ZAFIMU_NODE_MODULES, 'index.js'));
const { chromium } = require('playwright-core');

// Everything the browser and this test write goes under one temporary folder.
const work = makePrivateEnvironment('zafimu-web-test');

const pageUrl = pathToFileURL(pagePath).href;
const measurePageUrl = pathToFileURL(measurePagePath).href;
let browser;
const requests = []; // every request any page made, beyond loading the page itself
const messages = []; // every console message and uncaught error

before(async () => {
  browser = await launchChromium(chromium, chromiumPath);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A page in a window of `width` x `height` CSS pixels at `ratio` device pixels each, with its
// requests and console messages recorded, but for those the test makes it cause: the addresses in
// `expectedRequests`, and the messages that match `expectedMessage`.
async function openPage(
  suffix,
  {
    width = 800,
    height = 600,
    ratio = 1,
    base = pageUrl,
    beforeLoad,
    expectedRequests = [],
    expectedMessage = null,
  } = {},
) {
  const context = await browser.newContext({
    viewport: { width, height },
    deviceScaleFactor: ratio,
  });
  const page = await context.newPage();
  const address = base + suffix;
  const loading = address.replace(/#.*/, ''); // the fragment stays in the browser
  page.on('request', (request) => {
    if (request.url() !== loading && !expectedRequests.includes(request.url()))
      requests.push(request.url());
  });
  page.on('console', (message) => {
    if (!expectedMessage || !expectedMessage.test(message.text()))
      messages.push(`${suffix}: console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => messages.push(`${suffix}: error: ${error.message}`));
  if (beforeLoad) await beforeLoad(page);
  await page.goto(address);
  return { page, close: () => context.close() };
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((wanted) => document.title === 'zafimu: frame ' + wanted, frame, {
    timeout: 120000,
  });
}

// Waits until the page has fitted its canvas to the window, that is until the module runs.
async function waitForCanvas(page) {
  await page.waitForFunction(() => document.getElementById('frame').dataset.multiple);
}

// Changes the page's fragment, as a user editing the address does.
async function setFragment(page, fragment) {
  await page.evaluate((hash) => {
    window.location.hash = hash;
  }, fragment);
}

// The canvas's pixels: width, height and bytes red, green, blue, alpha.
async function readCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    // Read through a copy: reading the page's own canvas back again and again makes the browser
    // warn on the console (willReadFrequently).
    const canvas = document.getElementById('frame');
    const copy = document.createElement('canvas');
    [copy.width, copy.height] = [canvas.width, canvas.height];
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, bytes: Buffer.from(base64, 'base64') };
}

// zafimu-render's frame N at 32 bits, each pixel as bytes blue, green, red, 0 (masks 0xFF0000,
// 0x00FF00, 0x0000FF stored low byte first), rows of 640 * scale pixels; with `picture`, an image
// file, the frame of the picture made from it.
const rendered = new Map();
function renderFrame(frame, scale, picture = null) {
  const key = `${frame}x${scale}` + (picture ? '-' + path.basename(picture) : '');
  if (!rendered.has(key)) {
    const file = path.join(work, `frame-${key}.raw`);
    execFileSync(renderer, [
      ...(picture ? ['--picture', picture] : []),
      '--frames',
      String(frame),
      '--bpp',
      '32',
      '--scale',
      String(scale),
      '--raw',
      file,
    ]);
    rendered.set(key, fs.readFileSync(file));
  }
  return rendered.get(key);
}

// The part of the frame at `scale` that an area of `width` x `height` device pixels shows, centred
// with halving toward zero as the core centres it: `x`, `y`, `width`, `height` in the scaled
// frame (its middle, when it is larger than the area), and `left`, `top` where it shows in the
// area.
function shownPart(scale, width, height) {
  const [left, top] = [
    Math.trunc((width - 640 * scale) / 2),
    Math.trunc((height - 480 * scale) / 2),
  ];
  return {
    x: Math.max(0, -left),
    y: Math.max(0, -top),
    width: Math.min(640 * scale, width),
    height: Math.min(480 * scale, height),
    left: Math.max(0, left),
    top: Math.max(0, top),
  };
}

// The rectangle `shown` of a 32-bit raw frame `width` pixels wide.
function cropRaw(raw, width, shown) {
  const rows = [];
  for (let y = shown.y; y < shown.y + shown.height; ++y)
    rows.push(raw.subarray((y * width + shown.x) * 4, (y * width + shown.x + shown.width) * 4));
  return Buffer.concat(rows);
}

// Compares canvas pixels (red, green, blue, alpha) with renderer pixels (blue, green, red, 0):
// every colour byte exactly, every alpha 255.
function assertSamePixels(canvas, raw, what) {
  assert.equal(canvas.bytes.length, raw.length, what + ': size');
  let differing = 0;
  let first = null;
  for (let i = 0; i < raw.length; i += 4) {
    const same =
      canvas.bytes[i] === raw[i + 2] &&
      canvas.bytes[i + 1] === raw[i + 1] &&
      canvas.bytes[i + 2] === raw[i] &&
      canvas.bytes[i + 3] === 255;
    if (!same) {
      differing += 1;
      if (first === null) {
        const pixel = i / 4;
        first =
          `(${pixel % canvas.width}, ${Math.floor(pixel / canvas.width)}): canvas ` +
          `${[...canvas.bytes.subarray(i, i + 4)]}, renderer ${[...raw.subarray(i, i + 4)]}`;
      }
    }
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ, first at ${first}`);
}

function litPixels(bytes) {
  let lit = 0;
  for (let i = 0; i < bytes.length; i += 4) lit += bytes[i] | bytes[i + 1] | bytes[i + 2] ? 1 : 0;
  return lit;
}

// The screen as a screenshot of the whole window at device scale shows it: width, height and bytes
// red, green, blue, alpha, decoded by ImageMagick.
async function readScreen(page) {
  const png = path.join(work, 'screen.png');
  await page.screenshot({ path: png, scale: 'device' });
  const bytes = execFileSync('convert', [png, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 28 });
  const width = Number(execFileSync('identify', ['-format', '%w', png]));
  return { width, height: bytes.length / 4 / width, bytes };
}

// The screen shows zafimu-render's frame `frame` at `scale` pixel for pixel: the part of the
// scaled frame that the window shows, centred, and black around it.
async function assertScreenShowsFrame(page, frame, scale, what) {
  const screen = await readScreen(page);
  const shown = shownPart(scale, screen.width, screen.height);
  const raw = renderFrame(frame, scale);
  let differing = 0;
  let lit = 0;
  let first = null;
  for (let y = 0; y < screen.height; ++y) {
    for (let x = 0; x < screen.width; ++x) {
      const [frameX, frameY] = [x - shown.left + shown.x, y - shown.top + shown.y];
      const inside =
        frameX >= shown.x &&
        frameX < shown.x + shown.width &&
        frameY >= shown.y &&
        frameY < shown.y + shown.height;
      const at = (frameY * 640 * scale + frameX) * 4;
      const want = inside ? [raw[at + 2], raw[at + 1], raw[at]] : [0, 0, 0];
      const i = (y * screen.width + x) * 4;
      const seen = screen.bytes.subarray(i, i + 3);
      if (seen[0] !== want[0] || seen[1] !== want[1] || seen[2] !== want[2]) {
        differing += 1;
        first ??= `(${x}, ${y}): screen ${[...seen]}, renderer ${want}`;
      }
      if (want[0] | want[1] | want[2]) lit += 1;
    }
  }
  assert.equal(differing, 0, `${what}: ${differing} device pixels differ, first at ${first}`);
  assert.ok(lit > 0, `${what}: particles are drawn`);
}

// Where `image-rendering: pixelated` is missing, the page enlarges the frame in its canvas image.
function withoutPixelatedScaling(page) {
  return page.addInitScript(() => {
    const supports = CSS.supports.bind(CSS);
    CSS.supports = (property, value) =>
      property === 'image-rendering' ? false : supports(property, value);
  });
}

describe('the screen shows the frames of zafimu-render', () => {
  // Each frame pixel exactly K x K device pixels at device pixel ratios 1, 1.25, 1.5 and 2, and
  // the frame where the core centres it: the browser enlarges the canvas, or, without
  // pixelated scaling, the page's image holds the squares and the canvas holds them too.
  const cases = [
    { name: 'frame 1 at scale 1', suffix: '?frame=1', frame: 1, scale: 1 },
    {
      name: 'frame 600, scale 1 asked for in the fragment in a large window',
      suffix: '#frame=600&scale=1',
      frame: 600,
      scale: 1,
      width: 1400,
      height: 1000,
    },
    {
      name: 'frame 600 at scale 2, chosen for a larger window',
      suffix: '?frame=600',
      frame: 600,
      scale: 2,
      width: 1400,
      height: 1000,
    },
    {
      name: 'frame 600 at scale 2 on a device pixel ratio of 2',
      suffix: '?frame=600',
      frame: 600,
      scale: 2,
      ratio: 2,
    },
    {
      name: 'frame 2500 at scale 2, asked for, in a small window (its middle shows)',
      suffix: '?scale=2&frame=2500',
      frame: 2500,
      scale: 2,
      width: 640,
      height: 480,
    },
    {
      name: 'ratio 1, scale 2',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 2,
      width: 1300,
      height: 980,
      screenshot: true,
    },
    {
      name: 'ratio 1.25, scale 2',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 2,
      width: 1100,
      height: 900,
      ratio: 1.25,
    },
    {
      name: 'ratio 1.5, scale 2',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 2,
      width: 1000,
      height: 800,
      ratio: 1.5,
    },
    {
      name: 'ratio 2, scale 4',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 4,
      width: 1300,
      height: 980,
      ratio: 2,
    },
    {
      name: 'scale 4 on 3840x2160',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 4,
      width: 3840,
      height: 2160,
    },
    {
      name: 'scale 4 on 3840x2160 device pixels at ratio 1.25',
      suffix: '?frame=3000',
      frame: 3000,
      scale: 4,
      width: 3072,
      height: 1728,
      ratio: 1.25,
    },
    {
      // The middle of 5120x3840 in 1000x750 device pixels starts 4 and 1 pixels into squares.
      name: 'scale 8 at ratio 1.25, the squares at the edges cut',
      suffix: '?frame=600&scale=8',
      frame: 600,
      scale: 8,
      ratio: 1.25,
    },
  ];
  const inImage = [cases[2], cases[4], cases[7], cases[11]];
  for (const c of cases) {
    test(c.name, async () => {
      const { page, close } = await openPage(c.suffix, c);
      await waitForFrame(page, c.frame);
      assert.equal(
        await page.evaluate(() => document.getElementById('frame').dataset.multiple),
        String(c.scale),
      );
      await assertScreenShowsFrame(page, c.frame, c.scale, c.name);
      if (c.screenshot && process.env.ZAFIMU_WEB_SCREENSHOT)
        await page.screenshot({ path: process.env.ZAFIMU_WEB_SCREENSHOT });
      await close();
    });
  }
  for (const c of inImage) {
    test(`${c.name}, enlarged in the page's image`, async () => {
      const { page, close } = await openPage(c.suffix, {
        ...c,
        beforeLoad: withoutPixelatedScaling,
      });
      await waitForFrame(page, c.frame);
      const { width = 800, height = 600, ratio = 1 } = c;
      const shown = shownPart(c.scale, Math.round(width * ratio), Math.round(height * ratio));
      assertSamePixels(
        await readCanvas(page),
        cropRaw(renderFrame(c.frame, c.scale), 640 * c.scale, shown),
        c.name,
      );
      await assertScreenShowsFrame(page, c.frame, c.scale, c.name);
      await close();
    });
  }

  test('a window smaller than the frame shows all of it, reduced', async () => {
    const { page, close } = await openPage('?frame=600', { width: 500, height: 400 });
    await waitForFrame(page, 600);
    const canvas = await readCanvas(page);
    assert.deepEqual([canvas.width, canvas.height], [320, 240]);
    assert.equal(await page.evaluate(() => document.getElementById('frame').dataset.divisor), '2');
    assert.ok(litPixels(canvas.bytes) > 500, 'particles are drawn');
    await close();
  });

  test('resizing the window after reaching a frame refits it', async () => {
    const { page, close } = await openPage('?frame=50', { width: 700, height: 500 });
    await waitForFrame(page, 50);
    await page.setViewportSize({ width: 2000, height: 1500 });
    await page.waitForFunction(() => document.getElementById('frame').dataset.multiple === '3');
    await assertScreenShowsFrame(page, 50, 3, 'frame 50 refitted at scale 3');
    await close();
  });
});

describe('parameters', () => {
  const bad = [
    ['?frame=-1', 'frame'],
    ['?frame=abc', 'frame'],
    ['?frame=1.5', 'frame'],
    ['?frame=2000000', 'frame'],
    ['?frame=', 'frame'],
    ['?scale=0', 'scale'],
    ['?scale=9', 'scale'],
    ['#scale=x', 'scale'],
    ['?frame=5#scale=1.0', 'scale'],
    ['?fps=maybe', 'fps'],
  ];
  for (const [suffix, name] of bad) {
    test(`${suffix} gives a visible message`, async () => {
      const { page, close } = await openPage(suffix);
      await page.waitForFunction(() => document.title === 'zafimu: bad parameter');
      const text = await page.locator('#message').innerText();
      assert.match(text, new RegExp(`^${name} must|^${name} takes`));
      assert.ok(await page.locator('#message').isVisible());
      await close();
    });
  }

  test('other names are left alone', async () => {
    const { page, close } = await openPage('?host=wallpaper&frame=3');
    await waitForFrame(page, 3);
    assertSamePixels(await readCanvas(page), renderFrame(3, 1), 'frame 3');
    await close();
  });

  test('a changed fragment is applied at once, as at load', async () => {
    const { page, close } = await openPage('#frame=20', { width: 1400, height: 1000 });
    await waitForFrame(page, 20);
    const steps = [
      { fragment: 'frame=500', frame: 500, scale: 2, what: 'ahead to frame 500' },
      { fragment: 'frame=500&scale=3', frame: 500, scale: 3, what: 'frame 500 at scale 3' },
      { fragment: 'frame=30&scale=3', frame: 30, scale: 3, what: 'back to frame 30' },
    ];
    for (const step of steps) {
      await setFragment(page, step.fragment);
      await waitForFrame(page, step.frame);
      await page.waitForFunction(
        (scale) => document.getElementById('frame').dataset.multiple === String(scale),
        step.scale,
      );
      // At scale 3, the middle of the frame.
      await assertScreenShowsFrame(page, step.frame, step.scale, step.what);
    }
    // A bad value: the message of a bad address at load, in place of the animation.
    await setFragment(page, 'frame=abc');
    await page.waitForFunction(() => document.title === 'zafimu: bad parameter');
    assert.match(await page.locator('#message').innerText(), /^frame must be a whole number/);
    assert.ok(await page.locator('#message').isVisible());
    assert.equal(await page.locator('#frame').isVisible(), false, 'the canvas gives way');
    // Mended, the page goes on.
    await setFragment(page, 'frame=40');
    await waitForFrame(page, 40);
    assert.equal(await page.locator('#message').isVisible(), false, 'the message is gone');
    await assertScreenShowsFrame(page, 40, 2, 'frame 40 after the mend');
    // Without frame= the animation runs on from there.
    await setFragment(page, 'fps');
    await page.waitForFunction(() => document.title === 'zafimu');
    await page.evaluate(() => {
      window.shownBefore = document.getElementById('frame').toDataURL();
    });
    await page.waitForFunction(
      () => document.getElementById('frame').toDataURL() !== window.shownBefore,
      null,
      { polling: 100, timeout: 5000 },
    );
    await close();
  });

  test('without WebAssembly the page says so', async () => {
    const { page, close } = await openPage('', {
      beforeLoad: (p) =>
        p.addInitScript(() => {
          delete window.WebAssembly;
        }),
    });
    await page.waitForFunction(() => document.title === 'zafimu: no WebAssembly');
    assert.match(await page.locator('#message').innerText(), /needs WebAssembly/);
    await close();
  });
});

describe('without JavaScript', () => {
  test('the page says what it needs', async () => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(pageUrl);
    assert.match(await page.locator('body').innerText(), /needs JavaScript/);
    await context.close();
  });
});

describe('going to a far frame', () => {
  test('shows the frames passed and the progress, and a click and f still work', async () => {
    const { page, close } = await openPage('?frame=1000000');
    const text = page.locator('#progress p');
    await text.waitFor({ state: 'visible' });
    const progressPattern =
      /^Going to frame 1,000,000: at ([\d,]+) \(\d+\.\d%\), about \d+ (minutes|hours) left\.$/;
    const framesOf = (report) => Number(report.match(progressPattern)[1].replace(/,/g, ''));
    const first = await text.innerText();
    assert.match(first, progressPattern);
    const firstCanvas = await readCanvas(page);
    await page.mouse.click(300, 200);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.waitForFunction(
      (report) => document.querySelector('#progress p').textContent !== report,
      first,
    );
    const later = await text.innerText();
    assert.ok(framesOf(later) > framesOf(first), `from "${first}" to "${later}"`);
    assert.ok(!(await readCanvas(page)).bytes.equals(firstCanvas.bytes), 'the frames passed show');
    assert.match(await page.title(), /^zafimu: going to frame 1000000 \(\d+%\)$/);
    await close();
  });
});

describe('pictures', () => {
  const images = path.join(work, 'images');
  const image = (name) => path.join(images, name);

  before(() => {
    fs.mkdirSync(images);
    execFileSync(testImageWriter, [images]);
    // The plant as the renderer writes it: a picture of the kind, which is taken exactly.
    execFileSync(renderer, ['--picture-png', image('plant.png')]);
  });

  // Serves zafimu.html and zafimu-measure.html, and the images under /images/, on 127.0.0.1;
  // `served` lists the paths asked for.
  async function serve() {
    const served = [];
    const server = http.createServer((request, response) => {
      served.push(request.url);
      const url = new URL(request.url, 'http://localhost');
      const pages = { '/zafimu.html': pagePath, '/zafimu-measure.html': measurePagePath };
      let file = pages[url.pathname];
      if (url.pathname.startsWith('/images/')) file = image(path.basename(url.pathname));
      if (!file || !fs.existsSync(file)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {
        'content-type': file.endsWith('.html') ? 'text/html; charset=utf-8' : 'image/png',
      });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}`;
    return { origin, served, close: () => server.close() };
  }

  // Waits until the page shows frame `frame` of the picture named `name`.
  async function waitForPictureFrame(page, name, frame) {
    await page.waitForFunction(
      ([pictureWanted, frameWanted]) =>
        document.documentElement.dataset.picture === pictureWanted &&
        document.title === 'zafimu: frame ' + frameWanted,
      [name, frame],
      { timeout: 120000 },
    );
  }

  // Waits until the page shows frame `frame` of the picture made from the image file `name`, and
  // checks that it is zafimu-render's frame of that picture, byte for byte.
  async function expectPictureFrame(page, name, frame, what) {
    await waitForPictureFrame(page, name, frame);
    assertSamePixels(await readCanvas(page), renderFrame(frame, 1, image(name)), what);
  }

  function pictureShown(page) {
    return page.evaluate(() => document.documentElement.dataset.picture ?? null);
  }

  // Drops `file` onto the page as a file manager does (a File in the drop's DataTransfer), or,
  // with `text`, a piece of text.
  async function drop(page, { file, text }) {
    const transfer = await page.evaluateHandle(
      ([name, base64, words]) => {
        const transfer = new DataTransfer();
        if (name) {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          transfer.items.add(new File([bytes], name));
        } else transfer.setData('text/plain', words);
        return transfer;
      },
      [
        file ? path.basename(file) : null,
        file ? fs.readFileSync(file).toString('base64') : '',
        text,
      ],
    );
    await page.dispatchEvent('body', 'dragover', { dataTransfer: transfer });
    await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  }

  // Presses o and picks `file` in the file chooser that opens. Playwright catches the chooser
  // only once the browser has been told to (the listener's subscription); a round trip into the
  // page after it makes sure of that before the key goes down.
  async function choose(page, file) {
    const opened = page.waitForEvent('filechooser');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    await page.keyboard.press('o');
    await (await opened).setFiles(file);
  }

  async function noticeText(page, pattern) {
    await page.waitForFunction(
      (source) => new RegExp(source).test(document.getElementById('notice').innerText),
      pattern.source,
    );
    assert.ok(await page.locator('#notice').isVisible(), 'the notice shows');
    return page.locator('#notice').innerText();
  }

  test('picture= gives the frames of zafimu-render --picture, byte for byte', async () => {
    const { origin, served, close: stop } = await serve();
    try {
      const cases = [
        ['landscape.png', 'an 8-bit RGB photo'],
        ['illustration-16-bit.png', 'a 16-bit PNG'],
        ['night-translucent.png', 'a PNG with alpha'],
        ['plant.png', 'the picture the renderer writes, taken exactly'],
      ];
      for (const [name, what] of cases) {
        const address = `${origin}/images/${name}`;
        const { page, close } = await openPage(`?picture=/images/${name}&frame=300`, {
          base: `${origin}/zafimu.html`,
          expectedRequests: [address],
        });
        await expectPictureFrame(page, name, 300, what);
        await close();
      }
      assert.deepEqual(
        served.filter((url) => !url.startsWith('/zafimu.html')),
        cases.map(([name]) => `/images/${name}`),
        'one request for each picture, none for anything else',
      );
    } finally {
      stop();
    }
  });

  test('picture= from another origin, from a page opened from a file, or empty is refused', async () => {
    const { origin, close: stop } = await serve();
    try {
      const cases = [
        [
          origin,
          '?picture=http://example.com/a.png',
          /^picture must be the address of an image on http:\/\/127\.0\.0\.1:\d+, not \u201chttp:\/\/example\.com\/a\.png\u201d\./,
        ],
        [
          origin,
          '#picture=//example.com/a.png',
          /^picture must be the address of an image on http:\/\/127/,
        ],
        [origin, '?picture=', /^picture must be the address of an image on/],
        [
          null,
          '?picture=landscape.png',
          /^picture= cannot load an image into a page opened from a file.*Drop the image onto the page or press O to choose it/,
        ],
      ];
      for (const [server, suffix, pattern] of cases) {
        const { page, close } = await openPage(suffix, {
          base: server ? `${server}/zafimu.html` : pageUrl,
        });
        await page.waitForFunction(() => document.title === 'zafimu: bad parameter');
        assert.match(await page.locator('#message').innerText(), pattern, suffix);
        await close();
      }
    } finally {
      stop();
    }
  });

  test('picture= that cannot be had, and one taken out of the address, leave the plant', async () => {
    const { origin, close: stop } = await serve();
    try {
      const base = `${origin}/zafimu.html`;
      const { page, close } = await openPage('#picture=/images/missing.png&frame=60', {
        base,
        expectedRequests: [`${origin}/images/missing.png`, `${origin}/images/landscape.png`],
        // The browser's own report of the answer, which no page can keep quiet.
        expectedMessage: /^Failed to load resource: the server responded with a status of 404/,
      });
      await waitForFrame(page, 60);
      assert.equal(
        await noticeText(page, /missing/),
        'No picture from missing.png: the server answered 404.',
      );
      assert.equal(await pictureShown(page), null);
      assertSamePixels(await readCanvas(page), renderFrame(60, 1), 'the plant at frame 60');
      // A new picture= in the fragment is loaded at once, and taking it away brings the plant back.
      await setFragment(page, 'picture=/images/landscape.png&frame=60');
      await expectPictureFrame(page, 'landscape.png', 60, 'the landscape at frame 60');
      await setFragment(page, 'frame=60');
      await page.waitForFunction(
        () => !document.documentElement.dataset.picture && document.title === 'zafimu: frame 60',
      );
      assertSamePixels(await readCanvas(page), renderFrame(60, 1), 'the plant again');
      await close();
    } finally {
      stop();
    }
  });

  test('a dropped image starts the animation over with its picture, which stays', async () => {
    const { page, close } = await openPage('', { base: measurePageUrl });
    await page.waitForFunction(() => window.zafimu && window.zafimu.frameNumber() > 240, null, {
      timeout: 30000,
    });
    await drop(page, { file: image('night-translucent.png') });
    await page.waitForFunction(() => document.documentElement.dataset.picture);
    assert.equal(await pictureShown(page), 'night-translucent.png');
    const frame = await page.evaluate(() => window.zafimu.frameNumber());
    assert.ok(frame < 240, `from frame 0 again: at ${frame}`);
    // Back to a frame it has passed: a new start, with the same picture.
    await page.waitForFunction(() => window.zafimu.frameNumber() > 260, null, { timeout: 30000 });
    await setFragment(page, 'frame=200');
    await expectPictureFrame(
      page,
      'night-translucent.png',
      200,
      'frame 200 of the dropped picture',
    );
    await close();
  });

  test('o opens the file chooser; full screen stays as it was, and f still works', async () => {
    const { page, close } = await openPage('?frame=120');
    await waitForFrame(page, 120);
    await choose(page, image('illustration-16-bit.png'));
    await expectPictureFrame(
      page,
      'illustration-16-bit.png',
      120,
      'frame 120 of the chosen picture',
    );
    assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'no full screen');
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await close();
  });

  test('a file that gives no picture shows why and leaves the picture as it was', async () => {
    const { page, close } = await openPage('?frame=100', { base: measurePageUrl });
    await waitForFrame(page, 100);
    await choose(page, image('illustration-16-bit.png'));
    await waitForPictureFrame(page, 'illustration-16-bit.png', 100);
    const cannotDecode = 'it is not an image that this browser can decode';
    const cases = [
      ['not-an-image.png', cannotDecode],
      ['truncated.png', cannotDecode],
      ['too-wide.png', 'the image is 65536x1 pixels, more than the 50 megapixels'],
      ['too-many-pixels.jpg', 'the image is 7072x7072 pixels, more than the 50 megapixels'],
      [
        'too-many-points.png',
        'a 640x480 picture with 307,200 pixels that are not black; a picture holds at most 65,535',
      ],
    ];
    for (const [name, reason] of cases) {
      const memory = await page.evaluate(() => window.zafimu.memoryBytes());
      await drop(page, { file: image(name) });
      const text = await noticeText(page, new RegExp(name.replace('.', '\\.')));
      assert.ok(text.startsWith(`No picture from ${name}: ${reason}`), text);
      if (name === 'too-many-pixels.jpg')
        assert.equal(
          await page.evaluate(() => window.zafimu.memoryBytes()),
          memory,
          'refused before any pixel went into the module',
        );
      assert.equal(await pictureShown(page), 'illustration-16-bit.png', name);
      assert.equal(await page.title(), 'zafimu: frame 100', name);
      assert.equal(await page.evaluate(() => window.zafimu.frameNumber()), 100, name);
    }
    await drop(page, { text: 'a few words' });
    await noticeText(page, /^Drop an image file to make it the picture\.$/);
    assertSamePixels(
      await readCanvas(page),
      renderFrame(100, 1, image('illustration-16-bit.png')),
      'frame 100 of the picture chosen before',
    );
    await close();
  });

  test('what a picture breaks is shown for a few seconds; the picture is taken', async () => {
    const { page, close } = await openPage('?frame=30');
    await waitForFrame(page, 30);
    await choose(page, image('closed-centre.png'));
    await expectPictureFrame(page, 'closed-centre.png', 30, 'frame 30 of the closed centre');
    assert.match(
      await noticeText(page, /closed-centre/),
      /^The picture closed-centre\.png:\n+the white walls close the centre in: the stream never reaches the edge\.$/,
    );
    await page.locator('#notice').waitFor({ state: 'hidden', timeout: 15000 });
    await close();
  });

  test('without WebGL 2 an opaque image is read through a 2D canvas, as exactly', async () => {
    const { page, close } = await openPage('?frame=80', {
      beforeLoad: (p) =>
        p.addInitScript(() => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
          };
        }),
    });
    await waitForFrame(page, 80);
    await choose(page, image('illustration-16-bit.png'));
    await expectPictureFrame(
      page,
      'illustration-16-bit.png',
      80,
      'frame 80 read through a 2D canvas',
    );
    await close();
  });

  test('a 4000x3000 photo goes into the module a band at a time', async () => {
    const { page, close } = await openPage('#frame=0', { base: measurePageUrl });
    await waitForFrame(page, 0);
    const before = await page.evaluate(() => window.zafimu.memoryBytes());
    await choose(page, image('landscape-4000x3000.jpg'));
    await waitForPictureFrame(page, 'landscape-4000x3000.jpg', 0);
    const grown = (await page.evaluate(() => window.zafimu.memoryBytes())) - before;
    const imageBytes = 4000 * 3000 * 4;
    console.log(`a 4000x3000 JPEG made a picture; the module grew by ${grown} bytes`);
    assert.ok(grown < imageBytes / 2, `the module grew by ${grown} bytes`);
    await close();
  });
});

describe('running', () => {
  test('60 steps per second of page time; no burst after a stall or a hidden tab', async () => {
    const { page, close } = await openPage('', {
      base: measurePageUrl,
      beforeLoad: (p) => p.clock.install({ time: 0 }),
    });
    await page.waitForFunction(() => window.zafimu && window.zafimu.frameNumber() > 0);
    // From here on the page's time moves only when the test moves it.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    const start = await page.evaluate(() => window.zafimu.frameNumber());
    await page.clock.runFor(3000);
    const paced = (await page.evaluate(() => window.zafimu.frameNumber())) - start;
    assert.ok(Math.abs(paced - 180) <= 2, `${paced} steps in 3 s`);
    // Ten seconds pass with no refresh (a hidden tab, a stalled device): no burst afterwards.
    const beforeStall = await page.evaluate(() => window.zafimu.frameNumber());
    await page.clock.fastForward(10000);
    await page.clock.runFor(20);
    const afterStall = await page.evaluate(() => window.zafimu.frameNumber());
    assert.ok(afterStall - beforeStall <= 8, `${afterStall - beforeStall} steps after a stall`);
    // Hidden, then shown again ten seconds later: it goes on with one step, not the stall's six.
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await page.clock.fastForward(10000);
    const shownAgain = await page.evaluate(() => window.zafimu.frameNumber());
    assert.equal(shownAgain - afterStall, 1, 'one step on showing the page again');
    await close();
  });

  test('fps shows the frame rate as the X11 saver does', async () => {
    const { page, close } = await openPage('#fps', {
      beforeLoad: async (p) => {
        await p.clock.install({ time: 0 });
        await p.clock.pauseAt(1000); // the page's time moves only when the test moves it
      },
    });
    await waitForCanvas(page);
    // Until a whole second has been counted: 0, as "%6.1f fps" writes it.
    await page.clock.runFor(100);
    assert.equal(await page.locator('#fps').textContent(), '   0.0 fps');
    await page.clock.runFor(2500);
    const text = await page.locator('#fps').textContent();
    const rate = Number(text.match(/^ *(\d+\.\d) fps$/)?.[1]);
    assert.ok(rate >= 58 && rate <= 62, `the display reads "${text}"`);
    await close();
  });

  test('scale=8 in an 800x600 window: memory for what shows', async () => {
    // The module's memory at scale 1 in a window of the frame's size, then grown no further
    // than twice the bytes of the 800x600 that show at scale 8 (the whole enlarged frame would
    // be 5120x3840, 78.6 MB).
    const { page, close } = await openPage('#scale=1', {
      base: measurePageUrl,
      width: 640,
      height: 480,
    });
    await page.waitForFunction(() => window.zafimu && window.zafimu.frameNumber() > 0);
    const before = await page.evaluate(() => window.zafimu.memoryBytes());
    await page.setViewportSize({ width: 800, height: 600 });
    await setFragment(page, 'scale=8');
    await page.waitForFunction(() => document.getElementById('frame').dataset.multiple === '8');
    const grown = (await page.evaluate(() => window.zafimu.memoryBytes())) - before;
    const shownBytes = 800 * 600 * 4;
    assert.ok(grown < 2 * shownBytes, `the module's memory grew by ${grown} bytes`);
    // The frame rate it keeps is a figure of the benchmark (scripts/measure-web-page.sh), not a
    // check: on a shared machine it says more about the machine than about the page.
    await close();
  });

  test('a click and f toggle full screen; the still pointer hides there', async () => {
    const { page, close } = await openPage('');
    await waitForCanvas(page);
    await page.mouse.click(300, 200);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.mouse.move(310, 210);
    await page.waitForFunction(() => document.body.classList.contains('still'), null, {
      timeout: 5000,
    });
    await page.mouse.move(320, 220);
    assert.equal(await page.evaluate(() => document.body.classList.contains('still')), false);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await close();
  });

  test('served over HTTP it works the same and asks for nothing more', async () => {
    const html = fs.readFileSync(pagePath);
    const served = [];
    const server = http.createServer((request, response) => {
      served.push(request.url);
      if (request.url.startsWith('/zafimu.html')) {
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end(html);
      } else {
        response.writeHead(404);
        response.end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const base = `http://127.0.0.1:${server.address().port}/zafimu.html`;
      const { page, close } = await openPage('?frame=20', { base });
      await waitForFrame(page, 20);
      assertSamePixels(await readCanvas(page), renderFrame(20, 1), 'frame 20 over HTTP');
      await close();
      assert.deepEqual(served, ['/zafimu.html?frame=20']);
    } finally {
      server.close();
    }
  });

  test(`memory stays flat over ${runSeconds} s of animation`, async () => {
    const { page, close } = await openPage('#fps', { base: measurePageUrl });
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const sample = async () => {
      await session.send('HeapProfiler.collectGarbage');
      const { metrics } = await session.send('Performance.getMetrics');
      const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
      const { frame, memory } = await page.evaluate(() => ({
        frame: window.zafimu.frameNumber(),
        memory: window.zafimu.memoryBytes(),
      }));
      return { heap, frame, memory };
    };
    await page.waitForFunction(() => window.zafimu && window.zafimu.frameNumber() > 60);
    const first = await sample();
    await page.waitForTimeout(runSeconds * 1000);
    const last = await sample();
    const grown = last.heap - first.heap;
    console.log(
      `memory run: frames ${first.frame} to ${last.frame} in ${runSeconds} s; ` +
        `JavaScript heap ${first.heap} to ${last.heap} bytes; module memory ` +
        `${first.memory} to ${last.memory} bytes`,
    );
    assert.ok(last.frame - first.frame > runSeconds * 10, 'the animation ran');
    assert.equal(last.memory, first.memory, 'the module memory did not grow');
    assert.ok(grown < 512 * 1024, `the JavaScript heap grew by ${grown} bytes`);
    await close();
  });
});

describe('the page as a whole', () => {
  test('no page made a request beyond loading itself', () => {
    assert.deepEqual(
      requests.filter((url) => !url.startsWith('data:')),
      [],
    );
  });

  test('no console message and no uncaught error', () => {
    assert.deepEqual(messages, []);
  });

  test('one file, at most 150 KB compressed', async () => {
    const { gzipSync } = await import('node:zlib');
    const bytes = fs.readFileSync(pagePath);
    const compressed = gzipSync(bytes, { level: 9 }).length;
    console.log(`zafimu.html: ${bytes.length} bytes, ${compressed} gzipped`);
    assert.ok(compressed <= 150 * 1024, `${compressed} bytes gzipped`);
    const text = bytes.toString('utf8');
    assert.match(text, /<title>zafimu<\/title>/);
    assert.match(text, /<noscript>/);
    assert.doesNotMatch(text, /<script[^>]+src=|<link[^>]+href="(?!data:)/);
  });

  test('the measuring hook is only in the measuring page', async () => {
    for (const [base, hooked] of [
      [pageUrl, false],
      [measurePageUrl, true],
    ]) {
      const { page, close } = await openPage('?frame=1', { base });
      await waitForFrame(page, 1);
      assert.equal(await page.evaluate(() => 'zafimu' in window), hooked, base);
      await close();
    }
    assert.doesNotMatch(fs.readFileSync(pagePath, 'utf8'), /window\.zafimu\b|installMeasureHook/);
  });
});
