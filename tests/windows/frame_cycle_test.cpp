// The frame cycle against stand-in DirectDraw objects: the calls of one frame, a lost surface
// that is restored so that the next frame draws again, and the timer callback's pending flag.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"
#include "directdraw_fakes.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"

namespace {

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
        display.frame_pending.store(1);
    }

    void TearDown() override {
        DisplayState& display = the_display();
        display.direct_draw = nullptr;
        display.primary_surface = nullptr;
        display.offscreen_surface = nullptr;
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

// The timer's thread posts a frame message unless one is pending.
class FrameTimerTest : public testing::Test {
  protected:
    void SetUp() override {
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        the_display().window = window;
        the_display().frame_pending.store(0);
    }

    void TearDown() override {
        if (window)
            DestroyWindow(window);
        the_display().window = nullptr;
    }

    HWND window = nullptr;
};

TEST_F(FrameTimerTest, TwoTicksWhileAFrameIsPendingPostOneFrameMessage) {
    frame_timer_callback(0, 0, 0, 0, 0);
    frame_timer_callback(0, 0, 0, 0, 0);
    MSG message;
    int posted = 0;
    while (PeekMessageA(&message, window, WM_USER, WM_USER, PM_REMOVE))
        ++posted;
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(the_display().frame_pending.load(), 1u);
}

TEST_F(FrameTimerTest, ATickWhosePostFailsLeavesNoFramePendingSoTheNextTickTriesAgain) {
    DestroyWindow(window);
    window = nullptr;
    frame_timer_callback(0, 0, 0, 0, 0);
    EXPECT_EQ(the_display().frame_pending.load(), 0u);
}

} // namespace
