// Pixel formats, the 3-3-2 palette and single-pixel stores at every depth.
#include "core/pixel_encoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts from a default PixelFormatInfo, so any field that derive_pixel_format leaves alone keeps
// its default; the empty-mask test shows that a shift can be such a field.
PixelFormatInfo format_of(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
    PixelFormatInfo format;
    derive_pixel_format(format, bits, red, green, blue);
    return format;
}

// A frame with a pitch wider than its pixels and a guard byte value everywhere.
struct PaddedFrame {
    // A plotted byte that happens to equal this value looks like untouched memory, which is why
    // the depth test counts only stored bytes that differ from it.
    static constexpr uint8_t guard = 0xA5;
    uint32_t bytes_per_pixel;
    int32_t pitch;
    std::vector<uint8_t> bytes;
    FrameTarget target;

    // Rows are 640 * bpp plus padding bytes long. For example, 4 bytes per pixel and the default
    // 12 give a pitch of 2572, so bytes 2560 to 2571 of each row belong to no pixel.
    explicit PaddedFrame(uint32_t bpp, int32_t padding = 12)
        : bytes_per_pixel(bpp), pitch(static_cast<int32_t>(640 * bpp) + padding),
          bytes(static_cast<size_t>(pitch) * 480, guard) {
        target = {bytes.data(), pitch, 640, 480};
    }
    size_t changed_bytes() const {
        size_t n = 0;
        for (uint8_t b : bytes)
            n += b != guard;
        return n;
    }
};

} // namespace

// The expected shifts are the mask's highest set bit minus 7, where a negative shift means right:
// 0xF800 tops at bit 15 and gives 8, 0x001F at bit 4 gives -3, and 0xFFC at bit 11 gives 4. At 8
// bits the 3-3-2 masks 0xE0, 0x1C and 0x03 take the masks' place and give 0, -3 and -6.
TEST(DerivePixelFormat, FindsShiftsFromEachMasksHighestBit) {
    struct Case {
        uint32_t bits, red, green, blue;
        uint32_t bytes;
        int32_t red_shift, green_shift, blue_shift;
        uint32_t want_red, want_green, want_blue;
    };
    const Case cases[] = {
        {8, 0xF800, 0x07E0, 0x001F, 1, 0, -3, -6, 0xE0, 0x1C, 0x03}, // masks ignored at 8 bits
        {16, 0xF800, 0x07E0, 0x001F, 2, 8, 3, -3, 0xF800, 0x07E0, 0x001F},
        {16, 0x7C00, 0x03E0, 0x001F, 2, 7, 2, -3, 0x7C00, 0x03E0, 0x001F},
        {24, 0xFF0000, 0xFF00, 0xFF, 3, 16, 8, 0, 0xFF0000, 0xFF00, 0xFF},
        {32, 0xFF0000, 0xFF00, 0xFF, 4, 16, 8, 0, 0xFF0000, 0xFF00, 0xFF},
        {32, 0xFF, 0xFF00, 0xFF0000, 4, 0, 8, 16, 0xFF, 0xFF00, 0xFF0000},
        {32, 0xFFC00000, 0x3FF000, 0xFFC, 4, 24, 14, 4, 0xFFC00000, 0x3FF000, 0xFFC},
    };
    for (const Case& c : cases) {
        PixelFormatInfo f = format_of(c.bits, c.red, c.green, c.blue);
        EXPECT_EQ(f.bytes_per_pixel, c.bytes);
        EXPECT_EQ(f.red_shift, c.red_shift) << c.bits << " bits, red " << std::hex << c.red;
        EXPECT_EQ(f.green_shift, c.green_shift) << c.bits << " bits, green " << std::hex << c.green;
        EXPECT_EQ(f.blue_shift, c.blue_shift) << c.bits << " bits, blue " << std::hex << c.blue;
        EXPECT_EQ(f.red_mask, c.want_red);
        EXPECT_EQ(f.green_mask, c.want_green);
        EXPECT_EQ(f.blue_mask, c.want_blue);
    }
}

// The stale shift of 5 survives, yet white still encodes with no green bits, so the zero mask
// alone keeps green out of the pixel.
TEST(DerivePixelFormat, KeepsThePreviousShiftForAnEmptyMask) {
    PixelFormatInfo f;
    f.green_shift = 5;
    derive_pixel_format(f, 32, 0xFF0000, 0, 0xFF);
    EXPECT_EQ(f.green_shift, 5);
    EXPECT_EQ(encode_pixel(f, 255, 255, 255), 0xFF00FFu);
}

// The rows read an index as red in bits 7-5, green in 4-2 and blue in 1-0. A 3-bit level n matches
// n * 255 / 7 rounded down, and a 2-bit level matches n * 85. For example, 241 = 111 100 01 gives
// 255, 145 and 85.
TEST(BuildPalette, SpreadsThreeThreeTwoLevelsOverTheFullRange) {
    PaletteEntries palette;
    build_palette(palette);
    struct Row {
        int index;
        uint8_t red, green, blue;
    };
    const Row rows[] = {{0, 0, 0, 0},        {1, 0, 0, 85},        {3, 0, 0, 255},
                        {4, 0, 36, 0},       {28, 0, 255, 0},      {32, 36, 0, 0},
                        {100, 109, 36, 0},   {147, 145, 145, 255}, {224, 255, 0, 0},
                        {241, 255, 145, 85}, {255, 255, 255, 255}};
    for (const Row& r : rows) {
        EXPECT_EQ(palette[r.index].red, r.red) << "index " << r.index;
        EXPECT_EQ(palette[r.index].green, r.green) << "index " << r.index;
        EXPECT_EQ(palette[r.index].blue, r.blue) << "index " << r.index;
    }
    for (const PaletteEntry& e : palette)
        EXPECT_EQ(e.flags, 0);
}

// Each depth stores (255, 128, 64) at (7, 3), low byte first. In 5-6-5, red shifted left 8 and
// masked gives 0xF800, green shifted 3 gives 0x0400 and blue shifted right 3 gives 0x0008, so
// 0xFC08 is stored as 0x08, 0xFC. In the palette the top bits 111, 100 and 01 make 0xF1.
TEST(PlotParticle, StoresTheWorkedExampleAtEveryDepth) {
    struct Case {
        const char* name;
        uint32_t bits, red, green, blue;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {"8-bit palette", 8, 0, 0, 0, {0xF1}},
        {"16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F, {0x08, 0xFC}},
        {"16-bit 5-5-5", 16, 0x7C00, 0x03E0, 0x001F, {0x08, 0x7E}},
        {"24-bit 8-8-8", 24, 0xFF0000, 0xFF00, 0xFF, {0x40, 0x80, 0xFF}},
        {"32-bit 8-8-8", 32, 0xFF0000, 0xFF00, 0xFF, {0x40, 0x80, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        PixelFormatInfo f = format_of(c.bits, c.red, c.green, c.blue);
        PaddedFrame frame(f.bytes_per_pixel);
        plot_particle(frame.target, f, 7, 3, 255, 128, 64);
        const uint8_t* at = frame.bytes.data() + 3 * frame.pitch + 7 * f.bytes_per_pixel;
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(at[i], c.stored[i]) << c.name << ", byte " << i;
        // Nothing but the pixel itself changes; at 24 bits the next pixel's first byte survives.
        EXPECT_EQ(at[c.stored.size()], PaddedFrame::guard) << c.name;
        // Only stored bytes that differ from the guard can show up in changed_bytes, so the
        // expected count leaves out any that equal it.
        size_t differing = 0;
        for (size_t i = 0; i < c.stored.size(); ++i)
            differing += c.stored[i] != PaddedFrame::guard;
        EXPECT_EQ(frame.changed_bytes(), differing) << c.name;
    }
}

TEST(PlotParticle, MapsBlackWhiteAndRedThroughThePaletteLayout) {
    PixelFormatInfo f = format_of(8, 0, 0, 0);
    EXPECT_EQ(encode_pixel(f, 0, 0, 0), 0x00u);
    EXPECT_EQ(encode_pixel(f, 255, 255, 255), 0xFFu);
    EXPECT_EQ(encode_pixel(f, 255, 0, 0), 0xE0u);
}

// The plots land just past each edge, below zero and far out, and none may change a byte; the last
// pixel, (639, 479), must then take exactly its 4 bytes.
TEST(PlotParticle, WritesOnlyInsideTheFrame) {
    PixelFormatInfo f = format_of(32, 0xFF0000, 0xFF00, 0xFF);
    PaddedFrame frame(4);
    const int32_t outside[][2] = {{640, 0}, {0, 480}, {-1, 0}, {0, -1}, {-1, -1}, {100000, 5}};
    for (const auto& xy : outside)
        plot_particle(frame.target, f, xy[0], xy[1], 255, 255, 255);
    EXPECT_EQ(frame.changed_bytes(), 0u);

    plot_particle(frame.target, f, 639, 479, 1, 2, 3);
    const uint8_t* last = frame.bytes.data() + 479 * frame.pitch + 639 * 4;
    EXPECT_EQ(load_pixel(last, 4), 0x010203u);
    EXPECT_EQ(frame.changed_bytes(), 4u);
}

// With 2 bytes per pixel and padding 6, each row holds 1280 pixel bytes in a pitch of 1286, so
// bytes 1280 to 1285 must keep the guard after every pixel is plotted white.
TEST(PlotParticle, LeavesTheBytesBetweenRowsAlone) {
    PixelFormatInfo f = format_of(16, 0xF800, 0x07E0, 0x001F);
    PaddedFrame frame(2, 6);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            plot_particle(frame.target, f, x, y, 255, 255, 255);
    for (int y = 0; y < 480; ++y) {
        const uint8_t* row = frame.bytes.data() + y * frame.pitch;
        EXPECT_EQ(load_pixel(row, 2), 0xFFFFu);
        for (int i = 1280; i < frame.pitch; ++i)
            ASSERT_EQ(row[i], PaddedFrame::guard) << "row " << y << ", byte " << i;
    }
}

// Red then blue on one cell leaves pure blue, so the second store replaces the first instead of
// mixing; offset 20 is x = 5 times 4 bytes.
TEST(PlotParticle, LastPlotDecidesAPixel) {
    PixelFormatInfo f = format_of(32, 0xFF0000, 0xFF00, 0xFF);
    PaddedFrame frame(4);
    plot_particle(frame.target, f, 5, 5, 255, 0, 0);
    plot_particle(frame.target, f, 5, 5, 0, 0, 255);
    EXPECT_EQ(load_pixel(frame.bytes.data() + 5 * frame.pitch + 20, 4), 0x0000FFu);
}

// Each format round-trips (255, 128, 64). 32 bits keep it exactly in either channel order. 5-6-5
// keeps green 32 of 63 and blue 8 of 31, which match 129 and 65 when scaled by 255 and rounded
// down. The palette gives its levels 145 and 85.
TEST(DecodePixel, ShowsWhatEachFormatKeepsOfAColour) {
    struct Case {
        uint32_t bits, red, green, blue;
        uint8_t want_red, want_green, want_blue;
    };
    const Case cases[] = {
        {8, 0, 0, 0, 255, 145, 85},
        {16, 0xF800, 0x07E0, 0x001F, 255, 129, 65},
        {32, 0xFF0000, 0xFF00, 0xFF, 255, 128, 64},
        {32, 0xFF, 0xFF00, 0xFF0000, 255, 128, 64},
    };
    for (const Case& c : cases) {
        PixelFormatInfo f = format_of(c.bits, c.red, c.green, c.blue);
        RgbColour colour = decode_pixel(f, encode_pixel(f, 255, 128, 64));
        EXPECT_EQ(colour.red, c.want_red) << c.bits;
        EXPECT_EQ(colour.green, c.want_green) << c.bits;
        EXPECT_EQ(colour.blue, c.want_blue) << c.bits;
    }
}
