// The orientation a JPEG's EXIF data gives its image, read with libexif.
#pragma once

#include "core/image_fitter.h"

#include <cstddef>
#include <cstdint>

// The orientation tag of the main image (IFD 0) in an APP1 segment's data ("Exif\0\0" and a TIFF
// structure); as stored when there is no such data, no such tag, or a value outside 1 to 8.
ImageOrientation exif_orientation(const uint8_t* data, size_t size);
