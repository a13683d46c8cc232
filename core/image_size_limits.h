// The largest image a picture is made from, whoever decodes it (the Unix programs' libpng and
// libjpeg, the page's browser): the size is checked before any pixel is decoded or copied.
#pragma once

#include <cstdint>
#include <string>

// Images of more pixels are refused: 50 million is more than any camera of today makes, and a
// picture is 640x480 in the end.
constexpr uint64_t image_pixel_limit = 50'000'000;
// Each side at most this long, so that one row (all a decoder holds of a PNG or a baseline JPEG,
// and all the page hands over at a time) stays small.
constexpr uint32_t image_side_limit = 65'535;

// True when an image of this size is within the pixel and side limits.
bool within_image_limits(uint64_t width, uint64_t height);

// The reason given for an image beyond them.
std::string image_too_large(uint64_t width, uint64_t height);
