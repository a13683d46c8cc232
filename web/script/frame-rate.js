// The frame-rate display: the rate of frames shown, measured over about a second, as the X11
// saver's -fps shows it.

export class FrameRateMeter {
  constructor(element) {
    this.element = element;
    this.visible = false;
    this.reset();
  }

  // Shows or hides the display; either way it starts counting afresh.
  setVisible(visible) {
    this.visible = visible;
    if (!visible) this.element.textContent = '';
    this.reset();
  }

  // Starts a new second at the next frame, as after a pause.
  reset() {
    this.windowStart = null;
    this.framesShown = 0;
  }

  // Counts a frame shown at `now` (milliseconds) and updates the display once a second.
  count(now) {
    if (!this.visible) return;
    if (this.windowStart === null) this.windowStart = now;
    this.framesShown += 1;
    const elapsed = now - this.windowStart;
    if (elapsed >= 1000) {
      const rate = (this.framesShown * 1000) / elapsed;
      this.element.textContent = `${rate.toFixed(1).padStart(6)} fps`;
      this.windowStart = now;
      this.framesShown = 0;
    }
  }
}
