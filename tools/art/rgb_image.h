// A plain RGB image in memory, rows from the top, for the generated artwork.
#pragma once

#include "core/picture.h"

#include <cstddef>
#include <vector>

struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<RgbColour> pixels; // width * height, row by row from the top

    RgbPixels() = default;
    RgbPixels(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, {0, 0, 0}) {}
    RgbColour& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const RgbColour& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An image of palette indices with its colour table.
struct IndexedPixels {
    int width = 0;
    int height = 0;
    std::vector<RgbColour> palette;
    std::vector<uint8_t> indices; // width * height, row by row from the top
};
