// Turns any fitted image into a picture of the embedded kind: palette areas, white outlines
// as walls, and a stream that always finds its way out of the centre.
#pragma once

#include "core/image_fitter.h"
#include "core/owned_picture.h"

// The picture converted from the image. It keeps rules 1 to 6 of the format (no point on the
// border cells, each pixel once, scan order, distinct colours with at most one white record of
// fewer than 18,000 points) and the stream can reach the border from the start pixels.
OwnedPicture convert_image(const FittedImage& image);
