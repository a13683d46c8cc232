// An image file's pixels as the browser decodes them: no colour-space conversion, alpha not
// premultiplied, turned as its EXIF orientation says, and read out a band of rows at a time as the
// decoder left them. WebGL 2 reads them back exactly (a texture of 8-bit samples, through a
// pixel buffer, so that no read stalls the page); a 2D canvas keeps its pixels premultiplied,
// which loses the colour of translucent pixels, so it is only the way where WebGL 2 is missing,
// exact there for opaque pixels.

// Why an image cannot be read, in words for the person who chose it.
export class ImageError extends Error {}

// The decoded image, to be closed when done with.
export async function decodeImage(blob) {
  try {
    return await createImageBitmap(blob, {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
      imageOrientation: 'from-image',
    });
  } catch {
    throw new ImageError('it is not an image that this browser can decode');
  }
}

// A reader of `bitmap`'s rows, bands of up to `bandRows` rows: `await read(top, rows)`, then
// `copyInto(bytes)` puts rows top to top + rows - 1 into `bytes` (rows of width x 4 bytes, R, G,
// B, A), then `release()` when done.
export function makeBandReader(bitmap, bandRows) {
  return WebGlBandReader.make(bitmap, bandRows) || new CanvasBandReader(bitmap, bandRows);
}

// One texture of a tile at a time, uploaded from the bitmap and read back into a pixel buffer
// that holds a band of whole rows; the page reads the buffer once the GPU has finished with it.
class WebGlBandReader {
  static make(bitmap, bandRows) {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return null;
    const largest = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    const tile = {
      width: Math.min(bitmap.width, largest),
      height: Math.min(bandRows, largest),
    };
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, tile.width, tile.height);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) {
      loseContext(gl);
      return null;
    }
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, gl.createBuffer());
    // WebGL takes an ImageBitmap as it is (its unpack flags for premultiplication, colour space
    // and flipping do not apply to one): the options it was decoded with decide.
    gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
    gl.pixelStorei(gl.PACK_ROW_LENGTH, bitmap.width); // tiles side by side in the band's rows
    return new WebGlBandReader(gl, bitmap, bandRows, tile);
  }

  constructor(gl, bitmap, bandRows, tile) {
    this.gl = gl;
    this.bitmap = bitmap;
    this.bandBytes = bitmap.width * bandRows * 4;
    this.tile = tile;
    this.rows = 0;
  }

  async read(top, rows) {
    const { gl, bitmap, tile } = this;
    // A fresh store for every band: one that is written again before it was read would make the
    // browser keep a copy and warn about it.
    gl.bufferData(gl.PIXEL_PACK_BUFFER, this.bandBytes, gl.STREAM_READ);
    for (let tileTop = 0; tileTop < rows; tileTop += tile.height) {
      const tileRows = Math.min(tile.height, rows - tileTop);
      for (let left = 0; left < bitmap.width; left += tile.width) {
        const columns = Math.min(tile.width, bitmap.width - left);
        gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, left);
        gl.pixelStorei(gl.UNPACK_SKIP_ROWS, top + tileTop);
        gl.texSubImage2D(
          gl.TEXTURE_2D,
          0,
          0,
          0,
          columns,
          tileRows,
          gl.RGBA,
          gl.UNSIGNED_BYTE,
          bitmap,
        );
        const offset = (tileTop * bitmap.width + left) * 4;
        gl.readPixels(0, 0, columns, tileRows, gl.RGBA, gl.UNSIGNED_BYTE, offset);
      }
    }
    this.rows = rows;
    await finished(gl);
  }

  copyInto(bytes) {
    this.gl.getBufferSubData(
      this.gl.PIXEL_PACK_BUFFER,
      0,
      bytes,
      0,
      this.rows * this.bitmap.width * 4,
    );
  }

  release() {
    loseContext(this.gl);
  }
}

// Waits, without blocking the page, until the GPU has done the commands given so far.
function finished(gl) {
  const fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl.flush();
  return new Promise((resolve, reject) => {
    const poll = () => {
      const status = gl.clientWaitSync(fence, 0, 0);
      if (status === gl.TIMEOUT_EXPIRED) {
        setTimeout(poll, 0);
        return;
      }
      gl.deleteSync(fence);
      if (status === gl.WAIT_FAILED)
        reject(new ImageError('the browser could not read its pixels'));
      else resolve();
    };
    poll();
  });
}

// Frees the context's memory now rather than when it is collected.
function loseContext(gl) {
  const extension = gl.getExtension('WEBGL_lose_context');
  if (extension) extension.loseContext();
}

// Without WebGL 2: tiles drawn on a 2D canvas and read back.
class CanvasBandReader {
  constructor(bitmap, bandRows) {
    const largest = 4096; // a canvas every browser makes
    this.bitmap = bitmap;
    this.canvas = document.createElement('canvas');
    this.canvas.width = Math.min(bitmap.width, largest);
    this.canvas.height = Math.min(bandRows, largest);
    this.context = this.canvas.getContext('2d', { willReadFrequently: true });
    this.top = 0;
    this.rows = 0;
  }

  async read(top, rows) {
    this.top = top;
    this.rows = rows;
  }

  copyInto(bytes) {
    const { bitmap, canvas, context } = this;
    for (let tileTop = 0; tileTop < this.rows; tileTop += canvas.height) {
      const tileRows = Math.min(canvas.height, this.rows - tileTop);
      for (let left = 0; left < bitmap.width; left += canvas.width) {
        const columns = Math.min(canvas.width, bitmap.width - left);
        const top = this.top + tileTop;
        context.clearRect(0, 0, columns, tileRows);
        context.drawImage(bitmap, left, top, columns, tileRows, 0, 0, columns, tileRows);
        const tile = context.getImageData(0, 0, columns, tileRows).data;
        for (let y = 0; y < tileRows; ++y)
          bytes.set(
            tile.subarray(y * columns * 4, (y + 1) * columns * 4),
            ((tileTop + y) * bitmap.width + left) * 4,
          );
      }
    }
  }

  release() {
    this.canvas.width = 0;
  }
}
