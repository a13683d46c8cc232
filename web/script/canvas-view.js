// The canvas: the animation's image placed where the module's layout says, at a size that makes
// each frame pixel exactly K x K device pixels whatever the device pixel ratio. Where the browser
// scales with nearest neighbour (image-rendering: pixelated), the canvas holds the frame pixels
// that show, once each, and the browser enlarges them; elsewhere it holds the K x K squares, one
// canvas pixel per device pixel.

export class CanvasView {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.viewerEnlarges = CSS.supports('image-rendering', 'pixelated');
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

  // The scale asked for: 1 to the animation's largestScale, or 0 for the largest that fits.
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

  // Sizes the image for the area, gives the canvas as many pixels and places it, then draws. The
  // canvas sits at the page's top-left corner and is moved by a transform: a place given by left
  // and top that is not a whole number of CSS pixels is rounded by the browser one way for the
  // box and another for the enlarged pixels in it, which would make the first squares narrower.
  // Squares cut at the area's edge reach outside it, where the page's overflow: hidden cuts them.
  refit() {
    if (!this.ready) return;
    const { area, canvas } = this;
    const image = this.animation.fit(
      this.requestedScale,
      area.width,
      area.height,
      this.viewerEnlarges,
    );
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.style.width = `${(image.width * image.viewerMultiple) / area.ratio}px`;
    canvas.style.height = `${(image.height * image.viewerMultiple) / area.ratio}px`;
    canvas.style.transform = `translate(${image.x / area.ratio}px, ${image.y / area.ratio}px)`;
    canvas.dataset.multiple = image.multiple;
    canvas.dataset.divisor = image.divisor;
    this.draw();
  }
}
