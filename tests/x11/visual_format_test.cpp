// Which X visuals the saver draws on, and the pixel format each one gets.
#include "x11/visual_format.h"

#include <gtest/gtest.h>

namespace {

// Builds a TrueColor visual from just its depth, image bits per pixel and the three masks; the
// colormap size is the same 256 every time, so those inputs are the only ones that vary between
// cases.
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
    // Each expected value keeps the top bits of every channel at its mask's position. In the 565
    // row, 255 gives 31 at bit 11, 128 gives 32 at bit 5 and 64 gives 8 at bit 0, so 0xF800 |
    // 0x0400 | 0x0008 = 0xFC08. The swapped-mask row shows that the masks, not a fixed order,
    // place red and blue. Bytes per pixel follows bits per pixel, not depth: depth 24 gives 3 or
    // 4.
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
        // ASSERT stops at the first refused visual, since the format fields checked after it mean
        // nothing when fit.ok is false; the error text is printed with the failure.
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
    // Only 8-bit PseudoColor with 256 cells is accepted, and its pixel is a one-byte palette
    // index; 0xF1 is the index the format gives this colour, and the image needs a palette
    // installed.
    EXPECT_EQ(encode_pixel(fit.format, 255, 128, 64), 0xF1u);
}

// Copies a visual and changes only its class. The GrayScale case keeps all-zero masks yet still
// expects the class reason, so the class is judged before the channel masks.
VisualDescription with_class(VisualDescription visual, VisualClass visual_class) {
    visual.visual_class = visual_class;
    return visual;
}

// Bits per pixel equals depth, so the 4-bit case has 4-bit pixels.
VisualDescription pseudo_colour(int depth, int colormap_size) {
    VisualDescription visual;
    visual.visual_class = VisualClass::pseudo_color;
    visual.depth = depth;
    visual.bits_per_pixel = depth;
    visual.colormap_size = colormap_size;
    return visual;
}

TEST(VisualFormat, RefusesVisualsItCannotShowFramesOnAndSaysWhy) {
    const char* const pseudo = "PseudoColor is supported only with 8 bits and 256 colours";
    const char* const other_class = "only TrueColor and 8-bit PseudoColor visuals are supported";
    const char* const true_bits = "TrueColor needs 16, 24 or 32 bits per pixel";
    const char* const no_channel = "a colour channel has no bits";
    const struct {
        const char* what;
        VisualDescription visual;
        const char* reason;
    } cases[] = {
        {"PseudoColor with 16 colours", pseudo_colour(8, 16), pseudo},
        {"4-bit PseudoColor", pseudo_colour(4, 16), pseudo},
        {"GrayScale", with_class(true_colour(8, 8, 0, 0, 0), VisualClass::gray_scale), other_class},
        {"StaticGray", with_class(true_colour(1, 1, 0, 0, 0), VisualClass::static_gray),
         other_class},
        {"StaticColor", with_class(pseudo_colour(8, 256), VisualClass::static_color), other_class},
        {"DirectColor",
         with_class(true_colour(24, 32, 0xFF0000, 0xFF00, 0xFF), VisualClass::direct_color),
         other_class},
        {"8-bit TrueColor", true_colour(8, 8, 0xE0, 0x1C, 0x03), true_bits},
        {"TrueColor without green", true_colour(24, 32, 0xFF0000, 0, 0xFF), no_channel},
        {"TrueColor without red", true_colour(16, 16, 0, 0x07E0, 0x001F), no_channel},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure with the case's name, since the visual values alone
        // don't show which row failed.
        SCOPED_TRACE(c.what);
        const VisualFit fit = fit_visual(c.visual);
        EXPECT_FALSE(fit.ok);
        // Every refusal has one form: the visual's depth, then the case's reason, e.g. "cannot
        // draw on a visual of depth 4: PseudoColor is supported only with 8 bits and 256 colours".
        EXPECT_EQ(fit.error, "cannot draw on a visual of depth " + std::to_string(c.visual.depth) +
                                 ": " + c.reason);
    }
}

} // namespace
