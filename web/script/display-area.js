// The area the page shows the animation in, in device pixels, watched rather than read at every
// refresh: a ResizeObserver reports its size in CSS pixels, and a media query on the device pixel
// ratio reports a change of ratio that leaves that size as it was (a move to a screen of another
// density). Its size in device pixels is the CSS size times the ratio (the device-pixel box that
// a ResizeObserver can report is not scaled where the ratio is emulated, as in the tests).

// Calls `onChange({ width, height, ratio })` once the size of `element` is known and whenever it
// or the device pixel ratio changes (sometimes twice for one change).
export function watchDisplayArea(element, onChange) {
  let size = null; // the content box in CSS pixels
  const report = () => {
    if (!size) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(size.inlineSize * ratio);
    onChange({ width, height: Math.round(size.blockSize * ratio), ratio });
  };
  new ResizeObserver((entries) => {
    size = entries[entries.length - 1].contentBoxSize[0];
    report();
  }).observe(element);
  watchPixelRatio(report);
}

// Calls `onChange` whenever the device pixel ratio changes; a media query matches one ratio, so
// each change sets up a watch of the new one.
function watchPixelRatio(onChange) {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener(
    'change',
    () => {
      watchPixelRatio(onChange);
      onChange();
    },
    { once: true },
  );
}
