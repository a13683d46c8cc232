// The canvas: the animation's image at one canvas pixel per device pixel, in the middle of the
// area, so that each frame pixel is exactly K x K device pixels whatever the device pixel ratio.

export class CanvasView {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.animation = null;
    this.area = null; // { width, height } in device pixels and the device pixel ratio
    this.requestedScale = 0;
  }

  // Whether there is something to show: an animation and an area to show it in.
  get ready() {
    return this.animation !== null && this.area !== null;
  }

  // Shows `animation` from now on.
  setAnimation(animation) {
    this.animation = animation;
    this.refit();
  }

  // The scale asked for: 1 to 8, or 0 for the largest that fits.
  setRequestedScale(scale) {
    if (scale === this.requestedScale) return;
    this.requestedScale = scale;
    this.refit();
  }

  // The area the page has, from watchDisplayArea.
  setArea(area) {
    const old = this.area;
    if (old && old.width === area.width && old.height === area.height && old.ratio === area.ratio)
      return;
    this.area = area;
    this.refit();
  }

  setHidden(hidden) {
    this.canvas.hidden = hidden;
  }

  // Puts the animation's current image on the canvas.
  draw() {
    if (this.ready) this.context.putImageData(this.animation.image, 0, 0);
  }

  // Sizes the image for the area, gives the canvas as many pixels and places it in the middle at
  // the CSS size that makes each canvas pixel one device pixel, then draws.
  refit() {
    if (!this.ready) return;
    const { area, canvas } = this;
    const image = this.animation.fit(this.requestedScale, area.width, area.height);
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.style.width = `${image.width / area.ratio}px`;
    canvas.style.height = `${image.height / area.ratio}px`;
    canvas.style.left = `${Math.floor((area.width - image.width) / 2) / area.ratio}px`;
    canvas.style.top = `${Math.floor((area.height - image.height) / 2) / area.ratio}px`;
    canvas.dataset.multiple = image.multiple;
    canvas.dataset.divisor = image.divisor;
    this.draw();
  }
}
