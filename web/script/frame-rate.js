// The frame-rate display: the rate that the animation's meter (the X11 saver's -fps meter, in the
// module) reports after each frame put on the screen, written as the X11 saver writes it.

export class FrameRateDisplay {
  constructor(element) {
    this.element = element;
    this.visible = false;
  }

  setVisible(visible) {
    this.visible = visible;
    if (!visible) this.element.textContent = '';
  }

  // Shows `rate` frames per second, as "%6.1f fps".
  show(rate) {
    if (!this.visible) return;
    const text = `${rate.toFixed(1).padStart(6)} fps`;
    if (this.element.textContent !== text) this.element.textContent = text;
  }
}
