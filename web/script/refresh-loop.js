// The running animation: at each display refresh the steps that are due (60 a second of wall
// time), put on the canvas and counted by the frame-rate display.

export class RefreshLoop {
  constructor(view, meter) {
    this.view = view;
    this.meter = meter;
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
      this.meter.count(now);
    }
    this.request = window.requestAnimationFrame(this.onRefresh);
  }

  // A hidden page gets no refreshes, and a stopped loop none either: the animation goes on where
  // it was, without making up the time it was away.
  restartPace() {
    if (!this.animation) return;
    this.animation.restartPace();
    this.meter.reset();
  }
}
