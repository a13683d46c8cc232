// Frame streams: raw frames are the frame's bytes; y4m has its header, markers and planes in
// limited-range BT.601 (expected levels from the standard's coefficients, rounded).
#include "render/frame_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rewinds first because the tests write through the same handle; in C, switching from writing to
// reading needs a positioning call, and rewind also starts the read at the header.
std::vector<uint8_t> read_all(std::FILE* file) {
    std::rewind(file);
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

// Expected levels are limited range, so black and white sit at 16 and 235 with neutral chroma 128;
// for pure red, Y = 16 + 219 × 0.299 ≈ 81.5, rounded to 81, and Cr = 128 + 224 × 0.5 = 240.
TEST(FrameStream, ConvertsKnownColours) {
    struct Case {
        uint8_t r, g, b;
        YCbCr expected;
    };
    const Case cases[] = {
        {0, 0, 0, {16, 128, 128}},  {255, 255, 255, {235, 128, 128}}, {255, 0, 0, {81, 90, 240}},
        {0, 255, 0, {145, 54, 34}}, {0, 0, 255, {41, 240, 110}},      {0, 255, 255, {170, 166, 16}},
    };
    for (const Case& c : cases) {
        const YCbCr got = to_ycbcr(c.r, c.g, c.b);
        EXPECT_EQ(got.y, c.expected.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(got.cb, c.expected.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(got.cr, c.expected.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// A 5-6-5 frame with a red pixel at the top right and a blue one at the bottom left; the 2 given
// to the header appears in it as the rate F60:2, and writing the same frame twice checks that each
// frame repeats its marker and planes.
TEST(FrameStream, Y4mHasHeaderMarkersAndPlanesInOrder) {
    MemoryFrame frame(16, 0xF800, 0x07E0, 0x001F);
    plot_particle(frame.target, frame.format, 639, 0, 255, 0, 0); // red, top right
    plot_particle(frame.target, frame.format, 0, 479, 0, 0, 255); // blue, bottom left
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(write_stream_header(file, StreamFormat::y4m, 2));
    ASSERT_TRUE(write_stream_frame(file, StreamFormat::y4m, frame));
    ASSERT_TRUE(write_stream_frame(file, StreamFormat::y4m, frame));
    const std::vector<uint8_t> bytes = read_all(file);
    std::fclose(file);

    const std::string header = "YUV4MPEG2 W640 H480 F60:2 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
    const size_t plane = 640 * 480;
    // Each frame is the six bytes of "FRAME\n" plus three full planes, since C444 keeps chroma at
    // full size: 6 + 3 × 307200 = 921606 bytes.
    const size_t frame_size = 6 + 3 * plane;
    ASSERT_EQ(bytes.size(), header.size() + 2 * frame_size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    for (int f = 0; f < 2; ++f) {
        const size_t start = header.size() + f * frame_size;
        EXPECT_EQ(std::string(bytes.begin() + start, bytes.begin() + start + 6), "FRAME\n");
        const uint8_t* y = bytes.data() + start + 6;
        const uint8_t* cb = y + plane;
        const uint8_t* cr = cb + plane;
        // Pixel 1 was never plotted, so it reads as black with neutral chroma.
        EXPECT_EQ(y[1], 16);   // black
        EXPECT_EQ(y[639], 81); // red
        EXPECT_EQ(cr[639], 240);
        // Row 479, column 0 sits at 479 × 640, so the planes are row-major with exactly 640 bytes
        // per row.
        EXPECT_EQ(y[479 * 640], 41); // blue
        EXPECT_EQ(cb[479 * 640], 240);
        EXPECT_EQ(cb[1], 128);
    }
}

// The whole file must equal the frame's bytes, so the raw header adds no bytes and each frame is
// written unchanged.
TEST(FrameStream, RawFramesAreTheFrameBytes) {
    MemoryFrame frame(24, 0xFF0000, 0xFF00, 0xFF);
    plot_particle(frame.target, frame.format, 3, 2, 1, 2, 3);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(write_stream_header(file, StreamFormat::raw, 1));
    ASSERT_TRUE(write_stream_frame(file, StreamFormat::raw, frame));
    const std::vector<uint8_t> bytes = read_all(file);
    std::fclose(file);
    EXPECT_TRUE(bytes == frame.bytes);
}

} // namespace
