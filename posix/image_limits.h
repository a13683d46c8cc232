// What the image decoders take on, whatever a file claims: the bounds that keep memory in check.
#pragma once

#include <cstdint>
#include <string>

// Images of more pixels are refused from their header, before anything is decoded: 50 million
// is more than any camera of today makes, and a picture is 640x480 in the end.
constexpr uint64_t image_pixel_limit = 50'000'000;
// Each side at most this long, so that one row (all a decoder holds of a PNG or a baseline JPEG)
// stays small.
constexpr uint32_t image_side_limit = 65'535;
// A progressive JPEG is held whole by libjpeg as coefficients, about two bytes per sample; one
// that needs more is refused.
constexpr long jpeg_memory_limit = 192L << 20;
// Reading a file, decoding and converting it together allocate less than this, whatever the
// file claims: the coefficients above, a row, and some 20 MiB for the fitted image and the
// conversion.
constexpr long picture_memory_bound = 256L << 20;
// More scans than any encoder writes: a file of thousands of tiny scans would only burn time.
constexpr int jpeg_scan_limit = 1000;

// True when an image of this size is within the pixel and side limits.
bool within_image_limits(uint64_t width, uint64_t height);

// The reason given for an image beyond them.
std::string image_too_large(uint64_t width, uint64_t height);
