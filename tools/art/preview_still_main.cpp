// zafimu-preview-still: renders the preview bitmap, a 160x120 8-bit still of the animation.
// Usage: zafimu-preview-still OUTPUT.bmp
#include "core/world_geometry.h"
#include "tools/art/colour_table.h"
#include "tools/art/dib_files.h"
#include "tools/art/preview_still.h"
#include "tools/art/write_bytes.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zafimu-preview-still OUTPUT.bmp\n");
        return 2;
    }
    const RgbPixels frame = render_animation_frame(preview_frame);
    const RgbPixels still = shrink_frame(frame, world_width / preview_width);
    const IndexedPixels indexed = map_to_table(still, fit_colour_table(still, 256));
    return write_bytes(argv[1], encode_bmp_8bit(indexed), "zafimu-preview-still") ? 0 : 1;
}
