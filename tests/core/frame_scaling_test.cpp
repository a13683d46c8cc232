// Whole-number scaling: the scale chosen for an area, the scaled sizes, and the reduction that
// keeps each block's brightest pixel (core/shown_frame.h's tests cover the enlargement).
#include "core/frame_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ChooseFrameScale, LargestWholeMultipleOrSmallestDivisorThatFits) {
    const struct {
        int requested, width, height;
        int multiple, divisor;
    } cases[] = {
        {auto_frame_scale, 640, 480, 1, 1},
        {auto_frame_scale, 1024, 768, 1, 1},
        {auto_frame_scale, 1279, 960, 1, 1},
        {auto_frame_scale, 1280, 960, 2, 1},
        {auto_frame_scale, 1920, 1080, 2, 1},
        {auto_frame_scale, 1920, 1440, 3, 1},
        {auto_frame_scale, 3840, 2160, 4, 1},
        {auto_frame_scale, 7680, 4320, 8, 1}, // 9 would fit; 8 is the largest
        {auto_frame_scale, 639, 480, 1, 2},
        {auto_frame_scale, 320, 240, 1, 2},
        {auto_frame_scale, 319, 240, 1, 3}, // 214 x 160
        {auto_frame_scale, 213, 160, 1, 4}, // 214 is one too wide
        {auto_frame_scale, 1000, 300, 1, 2},
        {auto_frame_scale, 1, 1, 1, 640},
        {auto_frame_scale, 0, 0, 1, 1}, // nothing to fit
        {1, 320, 240, 1, 1},            // as asked: the middle shows
        {3, 1024, 768, 3, 1},
        {8, 1920, 1080, 8, 1},
    };
    for (const auto& c : cases) {
        const FrameScale scale = choose_frame_scale(c.requested, c.width, c.height);
        EXPECT_EQ(scale.multiple, c.multiple)
            << c.requested << " in " << c.width << "x" << c.height;
        EXPECT_EQ(scale.divisor, c.divisor) << c.requested << " in " << c.width << "x" << c.height;
    }
}

TEST(ScaledLength, MultipliesOrDividesRoundingUp) {
    EXPECT_EQ(scaled_length(640, {3, 1}), 1920);
    EXPECT_EQ(scaled_length(480, {8, 1}), 3840);
    EXPECT_EQ(scaled_length(640, {1, 2}), 320);
    EXPECT_EQ(scaled_length(640, {1, 3}), 214);
    EXPECT_EQ(scaled_length(480, {1, 7}), 69);
    EXPECT_EQ(scaled_length(480, {1, 1}), 480);
}

// A small image with a pitch wider than its pixels; padding bytes hold a guard value.
struct Image {
    static constexpr uint8_t guard = 0xA5;
    uint32_t width, height, bytes_per_pixel;
    int32_t pitch;
    std::vector<uint8_t> bytes;

    Image(uint32_t w, uint32_t h, uint32_t bpp)
        : width(w), height(h), bytes_per_pixel(bpp), pitch(static_cast<int32_t>(w * bpp + 5)),
          bytes(static_cast<size_t>(pitch) * h, guard) {}
    FrameTarget target() { return {bytes.data(), pitch, width, height}; }
    uint8_t* at(uint32_t x, uint32_t y) { return bytes.data() + y * pitch + x * bytes_per_pixel; }
    uint32_t pixel(uint32_t x, uint32_t y) { return load_pixel(at(x, y), bytes_per_pixel); }
};

PixelFormatInfo format_of(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
    PixelFormatInfo format;
    derive_pixel_format(format, bits, red, green, blue);
    return format;
}

TEST(ReduceFrame, KeepsTheBrightestPixelOfEachBlock) {
    const PixelFormatInfo rgb565 = format_of(16, 0xF800, 0x07E0, 0x001F);
    const PixelFormatInfo palette = format_of(8, 0, 0, 0);
    const PixelFormatInfo xrgb = format_of(32, 0xFF0000, 0xFF00, 0xFF);
    const struct {
        const char* what;
        const PixelFormatInfo& format;
        std::vector<uint32_t> block; // 2 x 2, row by row
        uint32_t kept;
    } cases[] = {
        {"one particle on black", xrgb, {0, 0, 0, 0x123456}, 0x123456},
        {"all black", xrgb, {0, 0, 0, 0}, 0},
        {"the brighter of two", xrgb, {0x101010, 0, 0x808080, 0}, 0x808080},
        {"equally bright: the first", xrgb, {0, 0xFF0000, 0x0000FF, 0}, 0xFF0000},
        // A larger value is not a brighter colour: dark red 0x0800 against full blue 0x001F.
        {"5-6-5 by colour, not by value", rgb565, {0x0800, 0x001F, 0, 0}, 0x001F},
        // Through the 3-3-2 palette: 0x03 is full blue, 0x20 a dark red.
        {"3-3-2 palette indices by colour", palette, {0x20, 0, 0, 0x03}, 0x03},
    };
    for (const auto& c : cases) {
        const uint32_t bpp = c.format.bytes_per_pixel;
        Image source(2, 2, bpp);
        for (uint32_t i = 0; i < 4; ++i)
            store_pixel(source.at(i % 2, i / 2), bpp, c.block[i]);
        Image dest(1, 1, bpp);
        reduce_frame(source.target(), c.format, 2, dest.target());
        EXPECT_EQ(dest.pixel(0, 0), c.kept) << c.what;
    }
}

TEST(ReduceFrame, BlocksAtTheEdgesAreClipped) {
    // 7 x 4 by 3: blocks of 3 x 3, 3 x 3, 1 x 3 and below them 3 x 1, 3 x 1, 1 x 1.
    const PixelFormatInfo xrgb = format_of(32, 0xFF0000, 0xFF00, 0xFF);
    Image source(7, 4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            store_pixel(source.at(x, y), 4, 0);
    store_pixel(source.at(1, 2), 4, 0x010101);
    store_pixel(source.at(5, 0), 4, 0x020202);
    store_pixel(source.at(6, 1), 4, 0x030303);
    store_pixel(source.at(0, 3), 4, 0x040404);
    store_pixel(source.at(6, 3), 4, 0x050505);
    Image dest(3, 2, 4);
    reduce_frame(source.target(), xrgb, 3, dest.target());
    const uint32_t expected[2][3] = {{0x010101, 0x020202, 0x030303}, {0x040404, 0, 0x050505}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(dest.pixel(x, y), expected[y][x]) << x << "," << y;
}

} // namespace
