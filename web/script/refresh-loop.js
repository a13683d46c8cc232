// The running animation: at each display refresh the steps that are due (60 a second of wall
// time), put on the canvas, counted by the animation's frame-rate meter and its rate shown.

export class RefreshLoop {
  constructor(view, frameRate) {
    this.view = view;
    this.frameRate = frameRate; // a FrameRateDisplay
    this.animation = null;
    this.request = null; // the refresh asked for; null while stopped
    this.onRefresh = this.onRefresh.bind(this);
    document.addEventListener('visibilitychange', () => this.restartPace());
  }

  get running() {
    return this.request !== null;
  }

  // Runs `animation` from the frame it is at, unless it runs already.
  start(animation) {
    if (this.running && this.animation === animation) return;
    this.stop();
    this.animation = animation;
    this.restartPace();
    this.request = window.requestAnimationFrame(this.onRefresh);
  }

  stop() {
    if (this.running) window.cancelAnimationFrame(this.request);
    this.request = null;
  }

  onRefresh(now) {
    const steps = this.animation.refresh(now);
    if (steps > 0) {
      this.view.draw();
      this.frameRate.show(this.animation.countFrame(now));
    }
    this.request = window.requestAnimationFrame(this.onRefresh);
  }

  // A hidden page gets no refreshes, and a stopped loop none either: the animation goes on where
  // it was, without making up the time it was away or counting it in the frame rate.
  restartPace() {
    if (this.animation) this.animation.restartPace();
  }
}
