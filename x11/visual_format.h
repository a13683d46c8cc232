// Decides how frames are encoded for an X visual: TrueColor of 15 to 32 bits through its masks,
// or 8-bit PseudoColor through the 3-3-2 palette in a colormap of the saver's own.
#pragma once

#include "core/pixel_encoding.h"

#include <cstdint>
#include <string>

// The X visual classes this decision distinguishes (same numbers as X.h).
enum class VisualClass {
    static_gray = 0,
    gray_scale = 1,
    static_color = 2,
    pseudo_color = 3,
    true_color = 4,
    direct_color = 5,
};

struct VisualDescription {
    VisualClass visual_class = VisualClass::true_color;
    int depth = 0;
    int bits_per_pixel = 0; // of the ZPixmap format for this depth
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
    int colormap_size = 0;
};

struct VisualFit {
    bool ok = false;
    bool needs_palette = false; // the 256 palette entries must be stored in an own colormap
    PixelFormatInfo format;
    std::string error; // why the visual cannot be used, when !ok
};

// The pixel format for frames on this visual, or why there is none.
VisualFit fit_visual(const VisualDescription& visual);
