// Byte layout of the generated bitmap and icon files.
#include "tools/art/colour_table.h"
#include "tools/art/dib_files.h"

#include <gtest/gtest.h>

namespace {

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint32_t u16_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// 160x120 with one marked pixel at the top left and another at the bottom right, so that a flip
// or a swap of the colour channels shows.
IndexedPixels marked_still() {
    IndexedPixels image;
    image.width = 160;
    image.height = 120;
    image.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    image.indices.assign(160 * 120, 0);
    image.indices[0] = 1;
    image.indices[160 * 120 - 1] = 2;
    return image;
}

} // namespace

TEST(PreviewBitmap, HasTheHeadersTableAndBottomUpRows) {
    const std::vector<uint8_t> bmp = encode_bmp_8bit(marked_still());
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 19200);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32_at(bmp, 2), bmp.size());
    EXPECT_EQ(u32_at(bmp, 10), 14u + 40 + 1024); // pixels start after the colour table
    EXPECT_EQ(u32_at(bmp, 14), 40u);
    EXPECT_EQ(u32_at(bmp, 18), 160u);
    EXPECT_EQ(u32_at(bmp, 22), 120u); // positive height: bottom-up
    EXPECT_EQ(u16_at(bmp, 26), 1u);
    EXPECT_EQ(u16_at(bmp, 28), 8u);
    EXPECT_EQ(u32_at(bmp, 30), 0u);
    EXPECT_EQ(u32_at(bmp, 34), 19200u);
    EXPECT_EQ(u32_at(bmp, 46), 256u);
    // Entry 1 is red, stored blue, green, red, 0.
    EXPECT_EQ(u32_at(bmp, 54 + 4), 0x00FF0000u);
    EXPECT_EQ(u32_at(bmp, 54 + 8), 0x000000FFu);
    const size_t pixels = 14 + 40 + 1024;
    EXPECT_EQ(bmp[pixels + 119 * 160], 1); // the top row comes last
    EXPECT_EQ(bmp[pixels + 159], 2);       // the bottom row comes first
}

TEST(IconFile, ListsThreeImagesWithTheirSizesAndOffsets) {
    auto image = [](int size, int bits) {
        IconImage icon;
        icon.pixels.width = size;
        icon.pixels.height = size;
        icon.pixels.palette = standard_16_colours();
        icon.pixels.indices.assign(static_cast<size_t>(size) * size, 15);
        icon.bits_per_pixel = bits;
        icon.opaque.assign(static_cast<size_t>(size) * size, 1);
        icon.opaque[0] = 0; // the top left pixel is transparent
        return icon;
    };
    const std::vector<uint8_t> ico = encode_ico({image(32, 4), image(32, 8), image(16, 4)});
    EXPECT_EQ(u16_at(ico, 0), 0u);
    EXPECT_EQ(u16_at(ico, 2), 1u);
    EXPECT_EQ(u16_at(ico, 4), 3u);
    // 40-byte header, colour table, colour rows, mask rows (each row padded to four bytes).
    const uint32_t sizes[] = {40 + 16 * 4 + 32 * 16 + 32 * 4, 40 + 256 * 4 + 32 * 32 + 32 * 4,
                              40 + 16 * 4 + 16 * 8 + 16 * 4};
    const int widths[] = {32, 32, 16}, bits[] = {4, 8, 4}, colour_counts[] = {16, 0, 16};
    uint32_t offset = 6 + 3 * 16;
    for (int i = 0; i < 3; ++i) {
        const size_t entry = 6 + 16 * i;
        EXPECT_EQ(ico[entry], widths[i]);
        EXPECT_EQ(ico[entry + 1], widths[i]);
        EXPECT_EQ(ico[entry + 2], colour_counts[i]);
        EXPECT_EQ(u16_at(ico, entry + 4), 1u);
        EXPECT_EQ(u16_at(ico, entry + 6), static_cast<uint32_t>(bits[i]));
        EXPECT_EQ(u32_at(ico, entry + 8), sizes[i]) << "image " << i;
        EXPECT_EQ(u32_at(ico, entry + 12), offset) << "image " << i;
        EXPECT_EQ(u32_at(ico, offset + 8), static_cast<uint32_t>(2 * widths[i])); // colour + mask
        offset += sizes[i];
    }
    EXPECT_EQ(ico.size(), offset);
    // In the first image the mask's last row is the icon's top row; its first bit is set.
    const size_t first_mask = 6 + 3 * 16 + 40 + 16 * 4 + 32 * 16;
    EXPECT_EQ(ico[first_mask + 31 * 4], 0x80);
    EXPECT_EQ(ico[first_mask], 0x00);
}

TEST(ColourTable, KeepsBlackFirstAndFindsTheImagesColours) {
    RgbPixels image(4, 1);
    image.at(1, 0) = {0, 0, 255};
    image.at(2, 0) = {255, 255, 0};
    image.at(3, 0) = {255, 255, 0};
    const std::vector<RgbColour> table = fit_colour_table(image, 256);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_TRUE(table[0].red == 0 && table[0].green == 0 && table[0].blue == 0);
    const IndexedPixels indexed = map_to_table(image, table);
    for (int x = 0; x < 4; ++x) {
        const RgbColour mapped = table[indexed.indices[x]];
        EXPECT_EQ(mapped.red, image.at(x, 0).red);
        EXPECT_EQ(mapped.green, image.at(x, 0).green);
        EXPECT_EQ(mapped.blue, image.at(x, 0).blue);
    }
}
