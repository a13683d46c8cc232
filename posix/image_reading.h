// What a decoder makes of an image file: the image fitted into the field, or the reason why not.
#pragma once

#include "core/image_fitter.h"

#include <cstdio>
#include <string>

struct ImageReading {
    FittedImage image;
    // Why there is no image, one line without the file's name; empty when there is one.
    std::string error;
};

// Decodes a PNG from the start of the stream (any bit depth, palette, grey, alpha, interlaced)
// into the field, row by row: 16-bit samples keep their high byte, as the browser's decoder does
// when it converts no colour space; ancillary chunks (text, colour profiles) are skipped unread.
ImageReading read_png_image(std::FILE* stream);

// Decodes a JPEG from the start of the stream (baseline or progressive, colour or grey) into the
// field, turned as its EXIF orientation says. CMYK JPEGs are refused.
ImageReading read_jpeg_image(std::FILE* stream);
