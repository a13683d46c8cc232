// PNG encoding of 8-bit RGB images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3 bytes, rows top to bottom
};

// Writes the image as an 8-bit RGB PNG; false if libpng reported an error.
bool write_png(std::FILE* stream, const RgbImage& image);
