// The picture format: colour records of points, and the 42-colour marker palette through which
// the picture's colours become flow markers and markers become particle colours again.
#pragma once

#include "core/rgb_colour.h"

#include <array>
#include <cstdint>

struct PicturePoint {
    int16_t x; // column
    int16_t y; // row
};

// One colour of the drawing and its points, listed row by row, left to right.
struct PictureRecord {
    uint16_t point_count;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    const PicturePoint* points;
};

struct Picture {
    int32_t width;        // 640
    int32_t height;       // 480
    uint16_t point_total; // sum of all records' point counts
    uint8_t record_count;
    const PictureRecord* records;
};

constexpr int marker_palette_size = 42;
using MarkerPalette = std::array<RgbColour, marker_palette_size>;

// Entry i belongs to flow marker 255 - i.
extern const MarkerPalette marker_palette;

constexpr uint8_t marker_for_entry(int entry) {
    return static_cast<uint8_t>(255 - entry);
}
constexpr int entry_for_marker(uint8_t marker) {
    return 255 - marker;
}

// The drawing compiled into the program (generated into assets/).
const Picture& embedded_picture();
