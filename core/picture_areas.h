// The first stage of converting an image: its colours matched to the palette or black, and the
// result smoothed into areas, so that noise and dithering do not become outlines.
#pragma once

#include "core/image_fitter.h"

#include <cstdint>
#include <vector>

// The label of the margin around a fitted image: no area, no outline, no marker.
constexpr uint8_t outside_label = 255;

// Areas of the field: 4-connected runs of pixels with one label. Grids are indexed y * 640 + x.
struct AreaMap {
    std::vector<uint8_t> labels;     // per pixel: palette entry, black_label or outside_label
    std::vector<int32_t> area_of;    // per pixel: its area, -1 in the margin
    std::vector<int32_t> area_size;  // per area: its pixels
    std::vector<uint8_t> area_label; // per area: its label
};

// Matches every pixel of the image's rectangle to the palette, takes a majority vote over each
// pixel's 5x5 neighbourhood (twice), then folds every area smaller than `smallest_area` pixels
// into the neighbour it shares the longest edge with.
AreaMap find_areas(const FittedImage& image, int smallest_area);
