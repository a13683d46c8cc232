// The frame cycle against stand-in DirectDraw objects: the calls of one frame, a lost surface
// that is restored so that the next frame draws again, the pacing of frames on a simulated clock
// with a vertical-blank wait that blocks, one that returns at once and one that fails, and the
// enlarged frame at every depth: every frame pixel an exact K x K square, also after a lost
// surface, and nothing outside the enlarged frame written.
#include <windows.h>

#include <algorithm>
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
#include "windows/frame_clock.h"
#include "windows/frame_cycle.h"
#include "windows/frame_timer.h"

namespace {

// The frame cycle's clock, simulated: the tests and the stand-ins move it on. The display
// refreshes 60 times a second.
uint64_t simulated_now_us = 0;
const FrameClock simulated_clock = {[] { return simulated_now_us; }, [] { return 60u; }};

size_t lit_bytes(const std::vector<uint8_t>& memory) {
    return static_cast<size_t>(
        std::count_if(memory.begin(), memory.end(), [](uint8_t byte) { return byte != 0; }));
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The display as a successful set-up leaves it, on stand-ins: a 32-bit screen of 1024x768 with
// the frame in its centre, and the world set up.
class FrameCycleTest : public testing::Test {
  protected:
    void SetUp() override {
        DisplayState& display = the_display();
        display.direct_draw = &direct_draw;
        display.primary_surface = &primary;
        display.offscreen_surface = &offscreen;
        display.dest_rect = {192, 144, 832, 624};
        display.frame_target.width = frame_surface_width;
        display.frame_target.height = frame_surface_height;
        derive_pixel_format(display.pixel_format, 32, 0xFF0000, 0xFF00, 0xFF);
        setup_world(the_world(), the_pools(), embedded_picture());
        display.clock = &simulated_clock;
        display.frame_pending.store(1);
    }

    void TearDown() override {
        DisplayState& display = the_display();
        display.direct_draw = nullptr;
        display.primary_surface = nullptr;
        display.offscreen_surface = nullptr;
        display.clock = &system_frame_clock;
    }

    FakeDirectDraw direct_draw;
    FakeSurface primary;
    FakeSurface offscreen;
};

TEST_F(FrameCycleTest, WithoutDirectDrawAFrameMessageDoesNothingAndLeavesTheFlag) {
    the_display().direct_draw = nullptr;
    render_frame();
    EXPECT_EQ(offscreen.fills, 0);
    EXPECT_EQ(offscreen.locks, 0);
    EXPECT_EQ(primary.copies, 0);
    EXPECT_EQ(the_display().frame_pending.load(), 1u);
}

TEST_F(FrameCycleTest, AFrameClearsPlotsWaitsForTheBlankCopiesAndClearsTheFlag) {
    const DisplayState& display = the_display();
    render_frame();

    const char* clears = "a frame clears the whole off-screen surface to 0";
    EXPECT_EQ(offscreen.fills, 1) << clears;
    EXPECT_EQ(offscreen.last_fill_colour, 0u) << clears;
    EXPECT_TRUE(same_rect(offscreen.last_blt_rect, display.source_rect)) << clears;

    const char* plots = "a frame locks, plots particles and unlocks";
    EXPECT_EQ(offscreen.locks, 1) << plots;
    EXPECT_EQ(offscreen.unlocks, 1) << plots;
    EXPECT_GT(lit_bytes(offscreen.memory), 0u) << plots;

    const char* waits = "a frame waits for the start of the vertical blank";
    EXPECT_EQ(direct_draw.vertical_blank_waits, 1) << waits;
    EXPECT_EQ(direct_draw.last_wait_flags, static_cast<DWORD>(DDWAITVB_BLOCKBEGIN)) << waits;

    const char* copies = "a frame copies the off-screen surface into the centre of the screen";
    EXPECT_EQ(primary.copies, 1) << copies;
    EXPECT_EQ(primary.last_source, &offscreen) << copies;
    EXPECT_EQ(primary.last_blt_flags, static_cast<DWORD>(DDBLT_WAIT)) << copies;
    EXPECT_TRUE(same_rect(primary.last_blt_rect, display.dest_rect)) << copies;

    EXPECT_EQ(display.frame_pending.load(), 0u) << "a frame clears the pending flag";
}

// The surfaces' memory is lost after a first frame: the lock fails, the surfaces are restored,
// the next frame draws again.
TEST_F(FrameCycleTest, ALostSurfaceIsRestoredAndTheNextFrameDrawsAgain) {
    DisplayState& display = the_display();
    render_frame();
    std::fill(offscreen.memory.begin(), offscreen.memory.end(), 0);
    offscreen.lock_result = DDERR_SURFACELOST;
    display.frame_pending.store(1);
    render_frame();

    const char* nothing_plotted = "a lost surface: no particle is plotted in that frame";
    EXPECT_EQ(lit_bytes(offscreen.memory), 0u) << nothing_plotted;
    EXPECT_EQ(offscreen.unlocks, 1) << nothing_plotted;
    const char* restored = "a lost surface: both surfaces are restored";
    EXPECT_EQ(offscreen.restores, 1) << restored;
    EXPECT_EQ(primary.restores, 1) << restored;
    const char* ends = "a lost surface: the frame still ends with a copy and a clear flag";
    EXPECT_EQ(primary.copies, 2) << ends;
    EXPECT_EQ(display.frame_pending.load(), 0u) << ends;

    render_frame();
    const char* draws_again = "after the restore the next frame draws again";
    EXPECT_EQ(offscreen.locks, 3) << draws_again;
    EXPECT_EQ(offscreen.unlocks, 2) << draws_again;
    EXPECT_GT(lit_bytes(offscreen.memory), 0u) << draws_again;
}

TEST_F(FrameCycleTest, ACopyOntoALostScreenRestoresTheSurfacesToo) {
    primary.blt_result = DDERR_SURFACELOST;
    render_frame();
    EXPECT_EQ(offscreen.restores, 1);
    EXPECT_EQ(primary.restores, 1);
}

// The timer and the window's thread on the simulated clock: the timer ticks every millisecond,
// and the window's thread draws a frame as soon as one is posted. Ticks that fall while a frame is
// drawn would find it pending and do nothing, so they are skipped.
class FramePacingTest : public testing::Test {
  protected:
    static constexpr uint64_t tick_us = 1000;
    static constexpr uint64_t start_us = 7000000; // not on a refresh boundary

    struct CycleRun {
        int frames = 0;
        int frames_before_timer_paced = -1; // frames drawn when the timer took over the pacing
        int ticks_held_back = 0;            // ticks with no frame pending that posted nothing
        int most_messages_queued = 0;
        int frames_with_other_calls =
            0; // frames whose calls were not fill, lock, unlock, wait, copy
    };

    void SetUp() override {
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        direct_draw.call_log = primary.call_log = offscreen.call_log = &calls;
        direct_draw.time.now_us = primary.time.now_us = offscreen.time.now_us = &simulated_now_us;
        direct_draw.vertical_blank_us = period;
        DisplayState& display = the_display();
        display.window = window;
        display.direct_draw = &direct_draw;
        display.primary_surface = &primary;
        display.offscreen_surface = &offscreen;
        display.frame_target.width = frame_surface_width;
        display.frame_target.height = frame_surface_height;
        derive_pixel_format(display.pixel_format, 32, 0xFF0000, 0xFF00, 0xFF);
        setup_world(the_world(), the_pools(), embedded_picture());
        display.clock = &simulated_clock;
        display.refresh_period_us = static_cast<uint32_t>(period);
        display.vertical_blank_check = {};
        display.frame_interval_us.store(0);
        display.frame_schedule = {};
        display.frame_pending.store(0);
        simulated_now_us = start_us;
    }

    void TearDown() override {
        DisplayState& display = the_display();
        display.direct_draw = nullptr;
        display.primary_surface = nullptr;
        display.offscreen_surface = nullptr;
        display.window = nullptr;
        display.clock = &system_frame_clock;
        display.frame_interval_us.store(0);
        if (window)
            DestroyWindow(window);
    }

    static uint64_t next_tick_from(uint64_t time_us) {
        return (time_us + tick_us - 1) / tick_us * tick_us;
    }

    CycleRun run_cycle(uint64_t end_us) {
        CycleRun run;
        for (uint64_t tick = next_tick_from(simulated_now_us); tick < end_us;
             tick = std::max(tick + tick_us, next_tick_from(simulated_now_us))) {
            simulated_now_us = tick;
            frame_timer_callback(0, 0, 0, 0, 0);
            MSG message;
            int queued = 0;
            while (PeekMessageA(&message, window, WM_USER, WM_USER, PM_REMOVE))
                ++queued;
            run.most_messages_queued = std::max(run.most_messages_queued, queued);
            if (queued == 0) {
                ++run.ticks_held_back;
                continue;
            }
            calls.clear();
            render_frame();
            run.frames_with_other_calls += calls != "fill lock unlock wait copy ";
            ++run.frames;
            if (run.frames_before_timer_paced < 0 && the_display().frame_interval_us.load() != 0)
                run.frames_before_timer_paced = run.frames;
        }
        return run;
    }

    // Where the wait blocks, nothing changes: each frame is posted at the first tick after the
    // last one ended, and each copy lands at the start of its own refresh.
    void expect_paced_by_the_blank(uint64_t step_us) {
        offscreen.step_us = step_us;
        direct_draw.vertical_blank = VerticalBlank::blocks;
        const CycleRun run = run_cycle(start_us + 2000000);
        const uint64_t refreshes_per_frame = (step_us + period - 1) / period;
        EXPECT_EQ(run.frames_with_other_calls, 0);
        EXPECT_EQ(run.most_messages_queued, 1);
        EXPECT_EQ(run.ticks_held_back, 0) << "the timer held frames back";
        EXPECT_EQ(the_display().frame_interval_us.load(), 0u) << "the timer took over";
        EXPECT_GE(run.frames, static_cast<int>(2000000 / period / refreshes_per_frame) - 1);
        const std::vector<uint64_t>& copies = primary.copy_times;
        for (size_t i = 0; i + 1 < copies.size(); ++i) {
            ASSERT_EQ(copies[i] % period, 0u) << "copy " << i << " is not at a blank";
            ASSERT_EQ(copies[i + 1] - copies[i], refreshes_per_frame * period) << "copy " << i;
        }
    }

    // Where it does not, the timer takes over after `frames_before` frames and then posts one
    // frame per refresh period.
    void expect_paced_by_the_timer(VerticalBlank vertical_blank, int frames_before) {
        offscreen.step_us = 2500;
        direct_draw.vertical_blank = vertical_blank;
        const CycleRun run = run_cycle(start_us + 2000000);
        EXPECT_EQ(run.frames_with_other_calls, 0) << "the wait is still called, in its place";
        EXPECT_EQ(run.most_messages_queued, 1);
        EXPECT_EQ(run.frames_before_timer_paced, frames_before);
        EXPECT_EQ(the_display().frame_interval_us.load(), period);
        const std::vector<uint64_t>& copies = primary.copy_times;
        const auto in_second_second = std::count_if(copies.begin(), copies.end(), [](uint64_t t) {
            return t >= start_us + 1000000 && t < start_us + 2000000;
        });
        EXPECT_GE(in_second_second, 59);
        EXPECT_LE(in_second_second, 60);
        for (size_t i = static_cast<size_t>(frames_before); i + 1 < copies.size(); ++i)
            ASSERT_GT(copies[i + 1] - copies[i], period - tick_us)
                << "copies " << i << ", " << i + 1;
    }

    const uint64_t period = refresh_period_us(simulated_clock.refresh_rate_hz());
    HWND window = nullptr;
    std::string calls;
    FakeDirectDraw direct_draw;
    FakeSurface primary;
    FakeSurface offscreen;
};

TEST_F(FramePacingTest, ABlockingWaitPacesOneFramePerRefreshAsBefore) {
    expect_paced_by_the_blank(2500);
}

TEST_F(FramePacingTest, ABlockingWaitWithFramesSlowerThanARefreshTakesTwoRefreshesEach) {
    expect_paced_by_the_blank(20000);
}

// The ninth wait is the eighth in a row to come back too soon after the one before.
TEST_F(FramePacingTest, AWaitThatReturnsAtOnceHandsThePacingToTheTimer) {
    expect_paced_by_the_timer(VerticalBlank::returns_at_once,
                              static_cast<int>(short_waits_before_pacing) + 1);
}

TEST_F(FramePacingTest, AWaitThatFailsHandsThePacingToTheTimer) {
    expect_paced_by_the_timer(VerticalBlank::fails, static_cast<int>(short_waits_before_pacing));
}

// ---- the enlarged frame ------------------------------------------------------------------------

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
