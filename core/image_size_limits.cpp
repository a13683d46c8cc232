// The size check every decoder of a picture makes before it decodes, and its message.
#include "core/image_size_limits.h"

bool within_image_limits(uint64_t width, uint64_t height) {
    return width <= image_side_limit && height <= image_side_limit &&
           width * height <= image_pixel_limit;
}

std::string image_too_large(uint64_t width, uint64_t height) {
    return "the image is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels, more than the " + std::to_string(image_pixel_limit / 1'000'000) +
           " megapixels a picture is made from";
}
