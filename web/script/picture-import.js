// A picture from an image file: the browser decodes it, its pixels go into the animation's
// module a band of rows at a time (each pixel once, none before the module has taken the image's
// size), and the module makes the picture with the same conversion as the Unix programs.

import { decodeImage, ImageError, makeBandReader } from './image-pixels.js';

// The image at `address` (of the page's own origin), read whole into a Blob. Throws an
// ImageError when it cannot be had.
export async function fetchImage(address) {
  let response;
  try {
    response = await fetch(address);
  } catch {
    throw new ImageError('it could not be loaded');
  }
  if (!response.ok) throw new ImageError(`the server answered ${response.status}`);
  return response.blob();
}

// Makes the picture of `blob` and has `animation` show it from frame 0. Returns { warnings } (lines,
// perhaps none) when it does, { refusal } when the image cannot be a picture (the animation goes on
// as it was), or null when `isStale()` turned true on the way (another picture was chosen).
// Throws an ImageError when the browser cannot decode the file.
export async function importPicture(animation, blob, isStale) {
  const bitmap = await decodeImage(blob);
  try {
    if (isStale()) return null;
    const taken = await takeImage(animation, bitmap, isStale);
    if (!taken || taken.refusal) return taken;
    return animation.finishPicture();
  } finally {
    bitmap.close();
  }
}

// Hands the decoded image to the animation's module band by band. Returns { refusal } when the
// module refuses its size, {} when every row is in, null when `isStale()` turned true.
export async function takeImage(animation, bitmap, isStale) {
  const begun = animation.beginPicture(bitmap.width, bitmap.height);
  if (begun.refusal) return begun;
  const { bandRows } = begun;
  const height = bitmap.height;
  const reader = makeBandReader(bitmap, bandRows);
  let reading = reader.read(0, Math.min(bandRows, height));
  try {
    for (let top = 0; top < height; top += bandRows) {
      const rows = Math.min(bandRows, height - top);
      await reading;
      if (isStale()) return null;
      // The band's view is made now: while the read waited, the module may have grown.
      reader.copyInto(animation.pictureBand(rows * bitmap.width * 4));
      // The browser reads the next band while the module fits this one.
      const next = top + bandRows;
      reading = next < height ? reader.read(next, Math.min(bandRows, height - next)) : null;
      animation.takePictureBand(top, rows);
    }
  } finally {
    if (reading) reading.catch(() => {}); // a read left behind ends with the reader
    reader.release();
  }
  return {};
}
