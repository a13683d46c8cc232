// The frame cycle with an enlarged frame, on stand-in DirectDraw objects at 8, 16, 24 and 32 bits
// per pixel: each frame of the animation shows on the off-screen surface with every pixel an exact
// K x K square, from the first frame on and again after a frame whose surface was lost, and
// nothing outside the enlarged frame is written.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "directdraw_fakes.h"
#include "windows/animation_window.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"

namespace {

struct Format {
    uint32_t bits;
    uint32_t red_mask, green_mask, blue_mask;
};

constexpr uint8_t untouched = 0xA5; // what the surface holds where nothing may be written
constexpr uint8_t forgotten = 0x5A; // what a lost surface holds after its restore
constexpr int frames_run = 6;
constexpr int lost_frame = 4; // the lock of this frame finds the surface lost
constexpr LONG pitch_padding = 12;

// The world's first frames as the renderer makes them, from a world of their own, each in rows
// of 640 pixels.
std::vector<std::vector<uint8_t>> reference_frames(const PixelFormatInfo& format, int count) {
    std::vector<std::vector<uint8_t>> frames;
    auto world = std::make_unique<ParticleWorld>();
    auto pools = std::make_unique<ParticlePools>();
    setup_world(*world, *pools, embedded_picture());
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> memory(size_t{frame_surface_width} * frame_surface_height *
                                    format.bytes_per_pixel);
        FrameTarget target;
        target.pixels = memory.data();
        target.pitch = static_cast<int32_t>(frame_surface_width * format.bytes_per_pixel);
        target.width = frame_surface_width;
        target.height = frame_surface_height;
        render_frame_into(*world, target, format);
        frames.push_back(memory);
    }
    return frames;
}

// The surface's memory as it must be: the frame with each pixel a multiple x multiple square,
// the bytes past each row's end untouched.
std::vector<uint8_t> enlarged(const std::vector<uint8_t>& frame, uint32_t bytes_per_pixel,
                              uint32_t multiple, LONG pitch) {
    std::vector<uint8_t> surface(size_t(pitch) * frame_surface_height * multiple, untouched);
    for (uint32_t y = 0; y < frame_surface_height * multiple; ++y)
        for (uint32_t x = 0; x < frame_surface_width * multiple; ++x)
            std::memcpy(
                &surface[size_t(pitch) * y + x * bytes_per_pixel],
                &frame[((y / multiple) * frame_surface_width + x / multiple) * bytes_per_pixel],
                bytes_per_pixel);
    return surface;
}

std::string first_difference(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& wanted,
                             LONG pitch) {
    for (size_t i = 0; i < wanted.size(); ++i)
        if (shown[i] != wanted[i])
            return "first difference in row " + std::to_string(i / size_t(pitch)) + " at byte " +
                   std::to_string(i % size_t(pitch));
    return "";
}

class EnlargedFrameTest : public testing::TestWithParam<std::tuple<Format, uint32_t>> {
  protected:
    void TearDown() override {
        DisplayState& display = the_display();
        display.direct_draw = nullptr;
        display.primary_surface = nullptr;
        display.offscreen_surface = nullptr;
        display.primary_monitor = {0, 0, 1920, 1080};
        use_frame_multiple(1);
        display.enlarged_frame.reset();
        display.frame_interval_us.store(0);
    }

    FakeDirectDraw direct_draw;
    FakeSurface primary;
    FakeSurface offscreen;
};

TEST_P(EnlargedFrameTest, EveryFramePixelIsAnExactSquareAlsoAfterALostSurface) {
    const auto [format, multiple] = GetParam();
    DisplayState& display = the_display();
    derive_pixel_format(display.pixel_format, format.bits, format.red_mask, format.green_mask,
                        format.blue_mask);
    const uint32_t bytes = display.pixel_format.bytes_per_pixel;
    const std::vector<std::vector<uint8_t>> frames =
        reference_frames(display.pixel_format, frames_run);

    // The display as set-up leaves it for this multiple on a 32-bit screen of 3840x2160.
    display.primary_monitor = {0, 0, 3840, 2160};
    use_frame_multiple(multiple);
    ASSERT_EQ(display.surface_width, frame_surface_width * multiple);
    ASSERT_EQ(display.surface_height, frame_surface_height * multiple);
    const LONG pitch = static_cast<LONG>(display.surface_width * bytes) + pitch_padding;
    offscreen.pitch = pitch;
    offscreen.memory.assign(size_t(pitch) * display.surface_height, untouched);
    std::string calls;
    offscreen.call_log = primary.call_log = direct_draw.call_log = &calls;
    display.direct_draw = &direct_draw;
    display.primary_surface = &primary;
    display.offscreen_surface = &offscreen;
    display.frame_target.width = frame_surface_width;
    display.frame_target.height = frame_surface_height;
    display.enlarged_frame = std::make_unique<SteppedFrame>(display.pixel_format);
    display.shown_frame.forget_image();
    // The program's world as a fresh start leaves it, whatever an earlier test did with it.
    new (&the_world()) ParticleWorld();
    setup_world(the_world(), the_pools(), embedded_picture());

    size_t shown = 0; // frames stepped so far: a frame whose lock fails is not stepped
    for (int message = 1; message <= frames_run; ++message) {
        SCOPED_TRACE(testing::Message() << "frame message " << message);
        calls.clear();
        offscreen.lock_result = message == lost_frame ? DDERR_SURFACELOST : DD_OK;
        render_frame();
        EXPECT_EQ(calls, message == lost_frame ? "lock wait copy " : "lock unlock wait copy ");
        EXPECT_EQ(primary.last_source, &offscreen);
        EXPECT_EQ(primary.last_blt_rect.right - primary.last_blt_rect.left,
                  LONG(display.surface_width));
        EXPECT_EQ(primary.last_blt_rect.bottom - primary.last_blt_rect.top,
                  LONG(display.surface_height));
        if (message == lost_frame) {
            EXPECT_EQ(offscreen.restores, 1);
            // A restored surface holds anything; only the bytes past the rows keep their mark.
            for (uint32_t y = 0; y < display.surface_height; ++y)
                std::memset(&offscreen.memory[size_t(pitch) * y], forgotten,
                            size_t{display.surface_width} * bytes);
            continue;
        }
        const std::vector<uint8_t> wanted = enlarged(frames[shown], bytes, multiple, pitch);
        ASSERT_TRUE(offscreen.memory == wanted)
            << "frame " << shown + 1 << ": " << first_difference(offscreen.memory, wanted, pitch);
        ++shown;
    }
    EXPECT_EQ(shown, size_t{frames_run - 1});
}

const Format formats[] = {
    {8, 0, 0, 0},
    {16, 0xF800, 0x07E0, 0x001F},
    {16, 0x7C00, 0x03E0, 0x001F},
    {24, 0xFF0000, 0xFF00, 0xFF},
    {32, 0xFF0000, 0xFF00, 0xFF},
};

std::string case_name(const testing::TestParamInfo<EnlargedFrameTest::ParamType>& info) {
    const Format& format = std::get<0>(info.param);
    return "Bits" + std::to_string(format.bits) + (format.green_mask == 0x03E0 ? "x555" : "") +
           "Times" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Formats, EnlargedFrameTest,
                         testing::Combine(testing::ValuesIn(formats), testing::Values(2u, 3u)),
                         case_name);

} // namespace
