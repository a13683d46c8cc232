// The renderer's frame decoding, the picture drawn plainly, and PNG output.
#include "render/frame_image.h"
#include "render/png_output.h"
#include "tests/render/scratch_dir.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>

namespace {

RgbImage read_png(const std::string& path) {
    RgbImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        image.rgb.clear();
    return image;
}

} // namespace

TEST(FrameToImage, DecodesEachDepthBackToColours) {
    struct Case {
        uint32_t bits, red, green, blue;
        uint8_t want[3];
    };
    // Red 255, green 128, blue 64 as each format keeps it.
    const Case cases[] = {
        {8, 0, 0, 0, {255, 145, 85}},
        {16, 0xF800, 0x07E0, 0x001F, {255, 129, 65}},
        {16, 0x7C00, 0x03E0, 0x001F, {255, 131, 65}},
        {24, 0xFF0000, 0xFF00, 0xFF, {255, 128, 64}},
        {32, 0x0000FF, 0xFF00, 0xFF0000, {255, 128, 64}},
    };
    for (const Case& c : cases) {
        MemoryFrame frame(c.bits, c.red, c.green, c.blue);
        plot_particle(frame.target, frame.format, 3, 2, 255, 128, 64);
        RgbImage image = frame_to_image(frame);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        // Row 2, column 3 starts at byte (2 * 640 + 3) * 3 = 3849, so plot_particle takes x before
        // y.
        const uint8_t* pixel = image.rgb.data() + (2 * 640 + 3) * 3;
        EXPECT_EQ(pixel[0], c.want[0]) << c.bits << " bits";
        EXPECT_EQ(pixel[1], c.want[1]) << c.bits << " bits";
        EXPECT_EQ(pixel[2], c.want[2]) << c.bits << " bits";
        // Pixel (0, 0) was never plotted, so its three channels must sum to 0 at every depth.
        EXPECT_EQ(image.rgb[0] + image.rgb[1] + image.rgb[2], 0) << "black stays black";
    }
}

TEST(PictureToImage, DrawsEveryRecordInItsColour) {
    const PicturePoint white_points[] = {{10, 5}};
    const PicturePoint blue_points[] = {{639, 479}, {0, 0}};
    const PictureRecord records[] = {{1, 255, 255, 255, white_points}, {2, 0, 0, 255, blue_points}};
    // The third field is the point total over both records (1 + 2), the fourth the record count.
    const Picture picture{640, 480, 3, 2, records};
    RgbImage image = picture_to_image(picture);
    auto at = [&](int x, int y) { return image.rgb.data() + (y * 640 + x) * 3; };
    EXPECT_EQ(at(10, 5)[1], 255);
    EXPECT_EQ(at(639, 479)[2], 255);
    EXPECT_EQ(at(639, 479)[0], 0);
    EXPECT_EQ(at(0, 0)[2], 255);
    // Pixel (1, 0) stays unlit, so a point colours only its own pixel and not its neighbour.
    EXPECT_EQ(at(1, 0)[2], 0);
}

// A red pixel at one corner and a blue one at the opposite corner make a flip or a channel swap
// fail the comparison.
TEST(WritePng, RoundTripsAnAsymmetricImage) {
    ScratchDir dir;
    RgbImage image;
    image.width = 5;
    image.height = 3;
    image.rgb.assign(5 * 3 * 3, 0);
    image.rgb[0] = 255;                   // red at the top left
    // (2 * 5 + 4) * 3 + 2 = 44, the last of the 45 bytes.
    image.rgb[(2 * 5 + 4) * 3 + 2] = 255; // blue at the bottom right
    const std::string path = dir.path + "/image.png";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(write_png(stream, image));
    // The stream is closed and checked before reading, so the bytes it buffered are in the file.
    ASSERT_EQ(std::fclose(stream), 0);
    RgbImage back = read_png(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgb, image.rgb);
}
