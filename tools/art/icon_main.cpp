// zafimu-icon: draws the application icon file: 32x32 in 16 colours, 32x32 in 256 colours and
// 16x16 in 16 colours, in that order.
// Usage: zafimu-icon OUTPUT.ico
#include "tools/art/colour_table.h"
#include "tools/art/dib_files.h"
#include "tools/art/emblem.h"
#include "tools/art/write_bytes.h"

#include <cstdio>

namespace {

IconImage icon_image(int size, int bits_per_pixel) {
    const EmblemImage emblem =
        draw_emblem(size, bits_per_pixel == 4 ? EmblemEdges::crisp : EmblemEdges::smooth);
    const std::vector<RgbColour> table =
        bits_per_pixel == 4 ? standard_16_colours() : fit_colour_table(emblem.colours, 256);
    IconImage image{map_to_table(emblem.colours, table), bits_per_pixel, emblem.opaque};
    // Transparent pixels are black in the colour bits, so the mask alone shows the desktop.
    for (size_t i = 0; i < image.opaque.size(); ++i)
        if (!image.opaque[i])
            image.pixels.indices[i] = 0;
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zafimu-icon OUTPUT.ico\n");
        return 2;
    }
    const std::vector<IconImage> images = {icon_image(32, 4), icon_image(32, 8), icon_image(16, 4)};
    return write_bytes(argv[1], encode_ico(images), "zafimu-icon") ? 0 : 1;
}
