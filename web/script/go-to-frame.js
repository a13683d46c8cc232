// Going straight to a frame: the frames ahead are stepped in slices of about a display refresh,
// each a task of its own, so that the page stays responsive (a click or a key still works) and
// can show the frames it passes and how far it has come.

const sliceMs = 15; // how long one slice steps for
const framesPerAdvance = 20; // stepped at once, only the last drawn into the image
const largestSlice = 2000; // frames in one slice at most, should the clock not move

// Steps `animation` from its current frame to frame `target` (not behind it). After each slice
// that leaves frames to go, calls `onSlice({ frame, target, startFrame, elapsedMs })`; at the
// target, `onArrive()`. Returns a function that stops the trip where it is.
export function goToFrame(animation, target, { onSlice, onArrive }) {
  const startFrame = animation.frameNumber;
  const startTime = performance.now();
  // A message to itself runs the next slice as soon as the page has handled its input and drawn,
  // without the delay that the browser adds to a chain of timeouts.
  const channel = new MessageChannel();
  let stopped = false;
  const slice = () => {
    if (stopped) return;
    const sliceStart = performance.now();
    let remaining = target - animation.frameNumber;
    let stepped = 0;
    while (remaining > 0 && stepped < largestSlice && performance.now() - sliceStart < sliceMs) {
      const count = Math.min(remaining, framesPerAdvance);
      animation.advance(count);
      remaining -= count;
      stepped += count;
    }
    if (remaining > 0) {
      const elapsedMs = performance.now() - startTime;
      onSlice({ frame: target - remaining, target, startFrame, elapsedMs });
      channel.port2.postMessage(null);
    } else {
      channel.port1.close();
      onArrive();
    }
  };
  channel.port1.onmessage = slice;
  channel.port2.postMessage(null);
  return () => {
    stopped = true;
    channel.port1.close();
  };
}
