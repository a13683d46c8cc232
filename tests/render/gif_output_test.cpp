// The animated GIF: decoded again, every frame equals the 8-bit frame it came from, through the
// 3-3-2 palette; it loops and carries the requested delay.
#include "core/frame.h"
#include "core/world_setup.h"
#include "render/frame_image.h"
#include "render/gif_output.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Input callback for DGifOpen: it reads from the FILE stored in UserData and returns the count
// actually read, which is short at the end of the file.
int read_from_stream(GifFileType* gif, GifByteType* bytes, int length) {
    return static_cast<int>(
        std::fread(bytes, 1, static_cast<size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

struct DecodedGif {
    std::vector<std::vector<uint8_t>> frames; // each 640x480 as a viewer shows it
    std::vector<GraphicsControlBlock> controls;
    std::vector<GifColorType> palette;
    bool loops = false;
    std::vector<int> widths; // stored width of each frame's rectangle
};

// Frames after the first may store only a rectangle, so each one is copied over a canvas kept from
// the previous frames, and a copy of the whole canvas is taken per frame, as a viewer shows it
// when nothing is disposed.
DecodedGif decode(std::FILE* file) {
    DecodedGif decoded;
    std::rewind(file);
    int error = 0;
    GifFileType* gif = DGifOpen(file, read_from_stream, &error);
    EXPECT_NE(gif, nullptr);
    if (gif == nullptr)
        return decoded;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    if (gif->SColorMap != nullptr)
        decoded.palette.assign(gif->SColorMap->Colors,
                               gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    std::vector<uint8_t> canvas(640 * 480, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // Any frame carrying the NETSCAPE2.0 application block marks the animation as looping.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                decoded.loops = true;
        }
        // Starts from zero so a frame without a graphics control block still yields defined
        // values.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        decoded.controls.push_back(control);
        const GifImageDesc& d = image.ImageDesc;
        decoded.widths.push_back(d.Width);
        // Row y of the rectangle goes to canvas row Top + y from column Left; RasterBits holds
        // Width bytes per row.
        for (int y = 0; y < d.Height; ++y)
            std::memcpy(canvas.data() + (d.Top + y) * 640 + d.Left, image.RasterBits + y * d.Width,
                        static_cast<size_t>(d.Width));
        decoded.frames.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// The decoded canvas is 640 × 480 bytes, so equality with it holds only if the 8-bit frame's bytes
// have no row padding.
std::vector<uint8_t> packed(const MemoryFrame& frame) {
    return frame.bytes;
}

// Every step is rendered but only steps 1, 4, ..., 40 are written, 14 frames three steps apart,
// then the last one again, so 15 frames are expected back.
TEST(GifAnimation, DecodesToTheSameFramesThroughTheSamePalette) {
    auto world = std::make_unique<ParticleWorld>();
    auto pools = std::make_unique<ParticlePools>();
    setup_world(*world, *pools, embedded_picture());
    // An 8-bit frame, written through the fixed palette, so no channel masks are needed.
    MemoryFrame frame(8, 0, 0, 0);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::vector<std::vector<uint8_t>> originals;
    {
        GifAnimationWriter writer;
        ASSERT_TRUE(writer.open(file, 5));
        for (int number = 1; number <= 40; ++number) {
            render_frame_into(*world, frame.target, frame.format);
            if (number % 3 != 1)
                continue;
            ASSERT_TRUE(writer.add_frame(frame.bytes.data(), frame.target.pitch));
            originals.push_back(packed(frame));
        }
        // The same frame again: nothing changed, a 1x1 frame only carries the delay.
        ASSERT_TRUE(writer.add_frame(frame.bytes.data(), frame.target.pitch));
        originals.push_back(packed(frame));
        ASSERT_TRUE(writer.close());
    }

    const DecodedGif decoded = decode(file);
    std::fclose(file);
    ASSERT_EQ(decoded.frames.size(), originals.size());
    for (size_t i = 0; i < originals.size(); ++i) {
        EXPECT_TRUE(decoded.frames[i] == originals[i]) << "frame " << i;
        EXPECT_EQ(decoded.controls[i].DelayTime, 5);
        EXPECT_EQ(decoded.controls[i].DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(decoded.controls[i].TransparentColor, NO_TRANSPARENT_COLOR);
    }
    EXPECT_EQ(decoded.widths.front(), 640);
    // The first frame is stored at full width, the second only where it differs, and the repeated
    // last one as a single pixel.
    EXPECT_LT(decoded.widths[1], 640) << "only the changed rectangle is stored";
    EXPECT_EQ(decoded.widths.back(), 1);
    EXPECT_TRUE(decoded.loops);

    PaletteEntries entries;
    build_palette(entries);
    // The global colour map must hold all 256 entries, each equal to the palette the renderer
    // builds.
    ASSERT_EQ(decoded.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(decoded.palette[i].Red, entries[i].red) << i;
        EXPECT_EQ(decoded.palette[i].Green, entries[i].green) << i;
        EXPECT_EQ(decoded.palette[i].Blue, entries[i].blue) << i;
    }
}

// Delay is in hundredths of a second at 60 steps per second, rounded to nearest: 1 step is 1.67 →
// 2, 2 steps 3.33 → 3, 60 steps exactly 100.
TEST(GifAnimation, DelayFollowsSixtyStepsPerSecond) {
    const long every[] = {1, 2, 3, 6, 60};
    const int delay[] = {2, 3, 5, 10, 100};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gif_delay_for_steps(every[i]), delay[i]) << every[i];
}

} // namespace
