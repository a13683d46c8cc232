// The animation in the page's WebAssembly module: the one place that knows the module's exports.
// The module's script (Emscripten's, in the page before this one) defines createZafimuModule.

// Whether this browser can run the module at all.
export function hasWebAssembly() {
  return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
}

// A new instance of the module: its own memory, the world set up and at frame 0.
export async function loadAnimation() {
  return new Animation(await createZafimuModule());
}

class Animation {
  constructor(module) {
    this.module = module;
    this.imageSize = null; // { pointer, width, height } of the canvas image, set by fit()
    this.imageData = null; // the canvas image as ImageData over the module's memory
  }

  // The canvas image as ImageData. Made again when the module's memory has grown since (a larger
  // image, a picture), which detaches the buffer an older view was made on.
  get image() {
    const { pointer, width, height } = this.imageSize;
    const buffer = this.module.HEAPU8.buffer;
    if (!this.imageData || this.imageData.data.buffer !== buffer)
      this.imageData = new ImageData(
        new Uint8ClampedArray(buffer, pointer, width * height * 4),
        width,
        height,
      );
    return this.imageData;
  }

  // The largest scale the page may be asked for (the smallest is 1).
  get largestScale() {
    return this.module._zafimu_largest_scale();
  }

  // Sizes the canvas image for an area of `width` x `height` device pixels at the requested scale
  // (1 to largestScale, or 0 for the largest that fits, reduced when the area is smaller than the
  // frame) and draws the current frame into it; with `viewerEnlarges` the image holds the frame
  // pixels that show, once each, for the browser to enlarge. Returns the image's size, where its
  // top-left corner goes in the area (`x`, `y`, in device pixels, perhaps outside the area), how
  // many device pixels wide and high each of its pixels shows as (`viewerMultiple`), and the
  // frame's scale (`multiple` over `divisor`); `image` is the new image.
  fit(requestedScale, width, height, viewerEnlarges) {
    const module = this.module;
    module._zafimu_fit(requestedScale, width, height, viewerEnlarges ? 1 : 0);
    const size = { width: module._zafimu_image_width(), height: module._zafimu_image_height() };
    this.imageSize = { ...size, pointer: module._zafimu_image_pixels() };
    this.imageData = null;
    return {
      ...size,
      x: module._zafimu_image_x(),
      y: module._zafimu_image_y(),
      viewerMultiple: module._zafimu_viewer_multiple(),
      multiple: module._zafimu_image_multiple(),
      divisor: module._zafimu_image_divisor(),
    };
  }

  // At a display refresh at `now` (milliseconds, the refresh callback's time): steps the frames
  // that are due, 60 a second, and returns how many (0: the image is unchanged).
  refresh(now) {
    return this.module._zafimu_refresh(now);
  }

  // Forgets the time since the last refresh, as after a hidden page: the next refresh takes one
  // step, and the frame rate starts a new count.
  restartPace() {
    this.module._zafimu_restart_pace();
  }

  // Counts a frame put on the screen at `now` (the refresh callback's time); returns the frames
  // per second over the last whole interval of about a second, 0 before the first: the X11
  // saver's -fps meter.
  countFrame(now) {
    return this.module._zafimu_count_frame(now);
  }

  // Steps `count` frames (1 or more) at once and draws the last into the image.
  advance(count) {
    this.module._zafimu_advance(count);
  }

  // Frames stepped since the world was set up.
  get frameNumber() {
    return this.module._zafimu_frame_number();
  }

  // Starts over at frame 0, a black frame, with the picture it shows.
  startOver() {
    this.module._zafimu_start_over();
  }

  // Starts over at frame 0 with the embedded picture again.
  showEmbeddedPicture() {
    this.module._zafimu_show_embedded_picture();
  }

  // Begins a picture from a `width` x `height` image as shown, dropping one under way. Returns
  // { refusal } when the image is refused before any of it is taken (beyond the module's size
  // limits), else { bandRows }: then the image's rows go in with pictureBand and takePictureBand,
  // bandRows at a time, and finishPicture makes the picture.
  beginPicture(width, height) {
    const bandRows = this.module._zafimu_picture_begin(width, height);
    return bandRows > 0 ? { bandRows } : { refusal: this.pictureMessage() };
  }

  // The module's memory for the next rows of the picture's image: `byteLength` bytes (rows of
  // width x 4 bytes, R, G, B, A, alpha not premultiplied). Valid until the module is next called.
  pictureBand(byteLength) {
    return new Uint8Array(
      this.module.HEAPU8.buffer,
      this.module._zafimu_picture_band(),
      byteLength,
    );
  }

  // Takes `rowCount` rows from the start of pictureBand as the image's rows from `firstRow` on.
  takePictureBand(firstRow, rowCount) {
    this.module._zafimu_picture_take_band(firstRow, rowCount);
  }

  // Makes the picture of the image taken. Returns { warnings } (lines, perhaps none) when the
  // animation shows it from now on, started over at frame 0, or { refusal } when it goes on as it
  // was.
  finishPicture() {
    const shown = this.module._zafimu_picture_finish() !== 0;
    const message = this.pictureMessage();
    if (!shown) return { refusal: message };
    return { warnings: message === '' ? [] : message.split('\n') };
  }

  pictureMessage() {
    return this.module.UTF8ToString(this.module._zafimu_picture_message());
  }

  // The module's memory in bytes.
  get memoryBytes() {
    return this.module.HEAPU8.length;
  }
}
