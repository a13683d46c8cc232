// How far a trip to a frame has come, and the time it still needs: over the animation, and in the
// tab's title.

const delayMs = 500; // a shorter trip shows nothing but its frames

export class ProgressDisplay {
  constructor(element) {
    this.element = element;
    this.bar = element.querySelector('progress');
    this.text = element.querySelector('p');
  }

  // Shows a report of goToFrame's onSlice.
  show({ frame, target, startFrame, elapsedMs }) {
    const percent = Math.floor((100 * frame) / target);
    document.title = `zafimu: going to frame ${target} (${percent}%)`;
    if (elapsedMs < delayMs) return;
    this.bar.value = frame / target;
    const share = (Math.floor((1000 * frame) / target) / 10).toFixed(1);
    this.text.textContent =
      `Going to frame ${target.toLocaleString('en')}: at ${frame.toLocaleString('en')} ` +
      `(${share}%), ${timeLeft(frame - startFrame, target - frame, elapsedMs)}.`;
    this.element.hidden = false;
  }

  hide() {
    this.element.hidden = true;
  }
}

// The time left in words, at the rate of the trip so far.
function timeLeft(framesDone, framesLeft, elapsedMs) {
  if (framesDone === 0) return 'estimating the time left';
  const seconds = (framesLeft * elapsedMs) / framesDone / 1000;
  if (seconds < 90) return `about ${Math.max(5, Math.round(seconds / 5) * 5)} seconds left`;
  if (seconds < 120 * 60) return `about ${Math.round(seconds / 60)} minutes left`;
  return `about ${Math.round(seconds / 3600)} hours left`;
}
