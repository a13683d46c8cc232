// Device-independent bitmap files: an 8-bit .bmp with a 256-entry colour table, and an .ico of
// 4-bit and 8-bit images with their transparency masks. Every field is written little-endian.
#pragma once

#include "tools/art/rgb_image.h"

#include <cstdint>
#include <vector>

constexpr int bitmap_info_header_size = 40;
constexpr int bitmap_file_header_size = 14;

// A bottom-up, uncompressed 8-bit .bmp: file header, 40-byte info header, a 256-entry colour
// table (blue, green, red, 0), then rows padded to four bytes, the bottom row first.
std::vector<uint8_t> encode_bmp_8bit(const IndexedPixels& image);

// One image of an icon. `palette` holds 16 colours at 4 bits per pixel and 256 at 8.
struct IconImage {
    IndexedPixels pixels;
    int bits_per_pixel;          // 4 or 8
    std::vector<uint8_t> opaque; // 1 where the icon is drawn, 0 where the desktop shows
};

// An .ico file: the 6-byte directory, one 16-byte entry per image, then per image a 40-byte
// info header with doubled height, the colour table, the colour rows and the 1-bit mask rows,
// both bottom-up with rows padded to four bytes.
std::vector<uint8_t> encode_ico(const std::vector<IconImage>& images);
