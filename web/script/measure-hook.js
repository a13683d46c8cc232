// For the page's benchmark and the tests that count frames: window.zafimu, in the measuring page
// (zafimu-measure.html) only.

// Gives window.zafimu: the frame shown, the module's memory, and `measure(count)`, which steps and
// draws `count` frames one at a time and returns the milliseconds per frame that each part took.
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
  };
}
