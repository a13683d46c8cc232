// The application icon's emblem: the plant's bright centre on a black tile, with green stems
// radiating to two blue flowers and a bud. Drawn at any size from one description.
#pragma once

#include "tools/art/rgb_image.h"

#include <vector>

struct EmblemImage {
    RgbPixels colours;
    std::vector<uint8_t> opaque; // 1 inside the tile, 0 where the desktop shows through
};

// The emblem at `size` x `size` pixels. Small sizes get thicker strokes so they stay legible.
EmblemImage draw_emblem(int size);
