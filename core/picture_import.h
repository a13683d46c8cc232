// Any image into a picture: a 640x480 image of the picture's own kind is taken exactly (so a
// picture written out as an image comes back unchanged); every other image is converted.
#pragma once

#include "core/image_fitter.h"
#include "core/owned_picture.h"

#include <cstdint>
#include <string>
#include <vector>

// What became of an image. Either a picture (perhaps with warnings) or a refusal.
struct PictureImport {
    OwnedPicture picture;
    // Why no picture was made, in one line; empty when there is a picture.
    std::string refusal;
    // Rules of the format an exactly taken picture breaks, one line each; set-up absorbs them
    // (a point on the border cells stays, a white record of 18,000 points or more makes no walls).
    std::vector<std::string> warnings;
    // True when the image was converted rather than taken exactly.
    bool converted = false;
};

// An image is a picture of the kind when it is 640x480 as shown, every pixel black, white or a
// palette colour but for at most this many others (1% of the field), and has at most 255
// colours besides black. The others become records without effect, as the plant's grey.
constexpr int foreign_pixel_limit = 3072;

// The picture the fitted image gives: exactly when it is of the kind, refused when it is of the
// kind but holds more than 65,535 coloured pixels, converted otherwise.
PictureImport picture_from_fitted_image(const FittedImage& image);

// The same for `width` x `height` pixels of non-premultiplied R, G, B, A bytes, rows packed from
// the top, as a browser decodes them.
PictureImport picture_from_rgba(int width, int height, const uint8_t* rgba);
