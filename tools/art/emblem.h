// The application icon's emblem: the plant's bright centre on a black tile, with green stems
// radiating to two blue flowers and a bud. Drawn at any size from one description.
#pragma once

#include "tools/art/rgb_image.h"

#include <vector>

struct EmblemImage {
    RgbPixels colours;
    std::vector<uint8_t> opaque; // 1 inside the tile, 0 where the desktop shows through
};

// How a pixel that several shapes share gets its colour.
enum class EmblemEdges {
    smooth, // the mean of the shapes' colours, for images with a colour table fitted to them
    crisp,  // the colour of the shape that covers most of it, for the fixed 16 colours
};

// The emblem at `size` x `size` pixels. Small sizes get a simpler layout so they stay legible.
EmblemImage draw_emblem(int size, EmblemEdges edges);
