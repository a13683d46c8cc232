// Which X visuals the saver draws on, and the pixel format each one gets.
#include "x11/visual_format.h"

#include <gtest/gtest.h>

namespace {

VisualDescription true_colour(int depth, int bits, uint32_t red, uint32_t green, uint32_t blue) {
    VisualDescription visual;
    visual.visual_class = VisualClass::true_color;
    visual.depth = depth;
    visual.bits_per_pixel = bits;
    visual.red_mask = red;
    visual.green_mask = green;
    visual.blue_mask = blue;
    visual.colormap_size = 256;
    return visual;
}

TEST(VisualFormat, TrueColourTakesItsMasksAndTheImageBitsPerPixel) {
    struct Case {
        VisualDescription visual;
        uint32_t bytes_per_pixel;
        uint32_t white; // the pixel value of (255, 255, 255)
        uint32_t mixed; // the pixel value of (255, 128, 64)
    };
    const Case cases[] = {
        {true_colour(24, 32, 0xFF0000, 0xFF00, 0xFF), 4, 0xFFFFFF, 0xFF8040},
        {true_colour(32, 32, 0xFF0000, 0xFF00, 0xFF), 4, 0xFFFFFF, 0xFF8040},
        {true_colour(24, 24, 0xFF0000, 0xFF00, 0xFF), 3, 0xFFFFFF, 0xFF8040},
        {true_colour(24, 32, 0xFF, 0xFF00, 0xFF0000), 4, 0xFFFFFF, 0x4080FF},
        {true_colour(16, 16, 0xF800, 0x07E0, 0x001F), 2, 0xFFFF, 0xFC08},
        {true_colour(15, 16, 0x7C00, 0x03E0, 0x001F), 2, 0x7FFF, 0x7E08},
    };
    for (const Case& c : cases) {
        const VisualFit fit = fit_visual(c.visual);
        ASSERT_TRUE(fit.ok) << fit.error;
        EXPECT_FALSE(fit.needs_palette);
        EXPECT_EQ(fit.format.bytes_per_pixel, c.bytes_per_pixel);
        EXPECT_EQ(encode_pixel(fit.format, 255, 255, 255), c.white);
        EXPECT_EQ(encode_pixel(fit.format, 255, 128, 64), c.mixed);
    }
}

TEST(VisualFormat, EightBitPseudoColourUsesThePalette) {
    VisualDescription visual;
    visual.visual_class = VisualClass::pseudo_color;
    visual.depth = 8;
    visual.bits_per_pixel = 8;
    visual.colormap_size = 256;
    const VisualFit fit = fit_visual(visual);
    ASSERT_TRUE(fit.ok) << fit.error;
    EXPECT_TRUE(fit.needs_palette);
    EXPECT_EQ(fit.format.bytes_per_pixel, 1u);
    EXPECT_EQ(encode_pixel(fit.format, 255, 128, 64), 0xF1u);
}

TEST(VisualFormat, RefusesVisualsItCannotShowFramesOn) {
    VisualDescription small_colormap;
    small_colormap.visual_class = VisualClass::pseudo_color;
    small_colormap.depth = 8;
    small_colormap.bits_per_pixel = 8;
    small_colormap.colormap_size = 16;
    VisualDescription gray = true_colour(8, 8, 0, 0, 0);
    gray.visual_class = VisualClass::gray_scale;
    VisualDescription direct = true_colour(24, 32, 0xFF0000, 0xFF00, 0xFF);
    direct.visual_class = VisualClass::direct_color;
    const VisualDescription refused[] = {
        small_colormap,
        gray,
        direct,
        true_colour(8, 8, 0xE0, 0x1C, 0x03),
        true_colour(24, 32, 0xFF0000, 0, 0xFF),
    };
    for (const VisualDescription& visual : refused) {
        const VisualFit fit = fit_visual(visual);
        EXPECT_FALSE(fit.ok);
        EXPECT_FALSE(fit.error.empty());
    }
}

} // namespace
