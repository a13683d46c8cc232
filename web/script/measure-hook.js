// For the page's benchmarks and the tests that count frames: window.zafimu, in the measuring page
// (zafimu-measure.html) only.

import { decodeImage } from './image-pixels.js';
import { takeImage } from './picture-import.js';

// Gives window.zafimu: the frame shown, the module's memory, `measure(count)`, which steps and
// draws `count` frames one at a time and returns the milliseconds per frame that each part took,
// and `measurePicture(blob)`, which makes the picture of an image file as a dropped one is made
// and returns the milliseconds of each part.
export function installMeasureHook(page) {
  window.zafimu = {
    frameNumber: () => (page.animation ? page.animation.frameNumber : 0),
    memoryBytes: () => (page.animation ? page.animation.memoryBytes : 0),
    measure(count) {
      let stepMs = 0;
      let drawMs = 0;
      for (let i = 0; i < count; ++i) {
        const beforeStep = performance.now();
        page.animation.advance(1);
        const beforeDraw = performance.now();
        page.view.draw();
        stepMs += beforeDraw - beforeStep;
        drawMs += performance.now() - beforeDraw;
      }
      return { stepMs: stepMs / count, drawMs: drawMs / count };
    },
    // The parts: the browser's decoding, the pixels read out band by band into the module, which
    // fits each row as it comes, and the module's conversion of the fitted image.
    async measurePicture(blob) {
      const start = performance.now();
      const bitmap = await decodeImage(blob);
      const decoded = performance.now();
      const taken = await takeImage(page.animation, bitmap, () => false);
      bitmap.close();
      const read = performance.now();
      const result = taken.refusal ? taken : page.animation.finishPicture();
      const converted = performance.now();
      return {
        decodeMs: decoded - start,
        pixelsMs: read - decoded,
        conversionMs: converted - read,
        totalMs: converted - start,
        refusal: result.refusal || null,
      };
    },
  };
}
