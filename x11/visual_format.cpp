// Visual checks and pixel-format derivation for the X11 saver.
#include "x11/visual_format.h"

namespace {

// Builds a fit that keeps ok false and an error naming the depth, such as "cannot draw on a visual
// of depth 4: PseudoColor is supported only with 8 bits and 256 colours".
VisualFit refuse(const VisualDescription& visual, const char* why) {
    VisualFit fit;
    fit.error = "cannot draw on a visual of depth " + std::to_string(visual.depth) + ": " + why;
    return fit;
}

} // namespace

VisualFit fit_visual(const VisualDescription& visual) {
    if (visual.visual_class == VisualClass::pseudo_color) {
        // PseudoColor is accepted only when depth and pixel size are both 8 and the colormap holds
        // at least palette_size entries.
        if (visual.depth != 8 || visual.bits_per_pixel != 8 || visual.colormap_size < palette_size)
            return refuse(visual, "PseudoColor is supported only with 8 bits and 256 colours");
        VisualFit fit;
        fit.ok = true;
        fit.needs_palette = true;
        // All masks are zero because a pixel here is a palette index, not packed channels.
        derive_pixel_format(fit.format, 8, 0, 0, 0);
        return fit;
    }
    if (visual.visual_class != VisualClass::true_color)
        return refuse(visual, "only TrueColor and 8-bit PseudoColor visuals are supported");
    // The pixel size decides, not the depth: a depth-24 visual may store each pixel in 32 bits.
    const int bits = visual.bits_per_pixel;
    if (bits != 16 && bits != 24 && bits != 32)
        return refuse(visual, "TrueColor needs 16, 24 or 32 bits per pixel");
    // Any channel with an empty mask refuses the visual.
    if (visual.red_mask == 0 || visual.green_mask == 0 || visual.blue_mask == 0)
        return refuse(visual, "a colour channel has no bits");
    VisualFit fit;
    fit.ok = true;
    derive_pixel_format(fit.format, static_cast<uint32_t>(bits), visual.red_mask, visual.green_mask,
                        visual.blue_mask);
    return fit;
}
