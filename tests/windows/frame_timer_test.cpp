// The frame timer's life. With the multimedia timer functions replaced in the program's import
// table, whatever the system refuses: every raised timer resolution is lowered once with the
// period it was raised to, every timer made is killed once, timers run only while the resolution
// is raised, and never two at once. With the real functions, frames arrive while the timer runs
// and none after it stopped. The callback posts a frame message unless one is pending.
#include <windows.h>

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mmsystem.h>
#include <string>
#include <vector>

#include "directdraw_fakes.h"
#include "import_patch.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"
#include "windows/frame_timer.h"

namespace {

constexpr UINT minimum_period = 3;

// What the stand-ins were asked, kept as what is raised and what runs rather than as a list of
// calls: the contract is the pairing, not the order.
struct TimerLedger {
    std::vector<UINT> raised;               // periods raised and not yet lowered
    std::map<MMRESULT, UINT> running;       // timers made and not killed, with their delays
    size_t most_running = 0;                // timers alive at the same time, at most
    std::deque<MMRESULT> set_event_results; // what timeSetEvent answers, in turn; then 0
    std::vector<std::string> broken;        // every call that broke a pairing
};
TimerLedger ledger;

MMRESULT WINAPI fake_get_dev_caps(LPTIMECAPS caps, UINT size) {
    if (size != sizeof(TIMECAPS))
        ledger.broken.push_back("timeGetDevCaps with a record of " + std::to_string(size));
    caps->wPeriodMin = minimum_period;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_begin_period(UINT period) {
    ledger.raised.push_back(period);
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_end_period(UINT period) {
    const auto match = std::find(ledger.raised.begin(), ledger.raised.end(), period);
    if (match == ledger.raised.end()) {
        ledger.broken.push_back("timeEndPeriod(" + std::to_string(period) + ") unraised");
        return TIMERR_NOCANDO;
    }
    ledger.raised.erase(match);
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_set_event(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR,
                               UINT flags) {
    if (ledger.raised.empty())
        ledger.broken.push_back("a timer made without a raised resolution");
    if (resolution != minimum_period || callback != frame_timer_callback ||
        flags != (TIME_PERIODIC | TIME_CALLBACK_FUNCTION))
        ledger.broken.push_back("a timer other than a periodic frame timer");
    MMRESULT id = 0;
    if (!ledger.set_event_results.empty()) {
        id = ledger.set_event_results.front();
        ledger.set_event_results.pop_front();
    }
    if (id != 0) {
        ledger.running[id] = delay;
        ledger.most_running = std::max(ledger.most_running, ledger.running.size());
    }
    return id;
}
MMRESULT WINAPI fake_kill_event(UINT id) {
    if (ledger.running.erase(id) == 0) {
        ledger.broken.push_back("timeKillEvent(" + std::to_string(id) + ") of no running timer");
        return MMSYSERR_INVALPARAM;
    }
    return TIMERR_NOERROR;
}

// A 60 Hz display; the waits below fail, which counts whatever the time.
uint64_t fixed_now_us() {
    return 1000000;
}
uint32_t sixty_hertz() {
    return 60;
}
const FrameClock test_clock = {fixed_now_us, sixty_hertz};

// Frames whose wait for the vertical blank fails, until the timer takes over the pacing.
bool draw_until_the_timer_paces(DisplayState& display) {
    FakeDirectDraw direct_draw;
    FakeSurface primary;
    FakeSurface offscreen;
    direct_draw.vertical_blank = VerticalBlank::fails;
    display.direct_draw = &direct_draw;
    display.primary_surface = &primary;
    display.offscreen_surface = &offscreen;
    for (int frame = 0; frame < 2 * static_cast<int>(short_waits_before_pacing) &&
                        display.frame_interval_us.load() == 0;
         ++frame)
        render_frame();
    display.direct_draw = nullptr;
    display.primary_surface = nullptr;
    display.offscreen_surface = nullptr;
    return display.frame_interval_us.load() != 0;
}

TEST(FrameTimer, EveryRaisedResolutionIsLoweredAndEveryTimerKilledOnce) {
    const ImportPatch patches[] = {
        {"winmm.dll", "timeGetDevCaps", reinterpret_cast<const void*>(&fake_get_dev_caps)},
        {"winmm.dll", "timeBeginPeriod", reinterpret_cast<const void*>(&fake_begin_period)},
        {"winmm.dll", "timeEndPeriod", reinterpret_cast<const void*>(&fake_end_period)},
        {"winmm.dll", "timeSetEvent", reinterpret_cast<const void*>(&fake_set_event)},
        {"winmm.dll", "timeKillEvent", reinterpret_cast<const void*>(&fake_kill_event)},
    };
    for (const ImportPatch& patch : patches)
        ASSERT_TRUE(patch.found());

    // A 60 Hz refresh period is 16.7 ms, so the slower timer ticks every 4 ms.
    const struct {
        const char* what;
        std::vector<MMRESULT> set_event_results;
        bool timer_paces;                 // the waits fail, so the timer takes over the pacing
        std::map<MMRESULT, UINT> running; // the timer that runs before the stop, and its delay
    } cases[] = {
        {"a timer that starts", {7}, false, {{7, minimum_period}}},
        {"no timer can be made", {0}, false, {}},
        {"the timer paces: a slower one replaces it", {7, 8}, true, {{8, 4}}},
        {"no slower timer: one at the old pace", {7, 0, 9}, true, {{9, minimum_period}}},
        {"no timer at all after the first", {7, 0, 0}, true, {}},
        {"no timer, and the waits fail", {0}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ledger = TimerLedger{};
        ledger.set_event_results.assign(c.set_event_results.begin(), c.set_event_results.end());
        DisplayState& display = the_display();
        display.clock = &test_clock;
        display.vertical_blank_check = {};
        display.frame_interval_us.store(0);
        display.frame_schedule = {};

        start_frame_timer();
        if (c.timer_paces) {
            ASSERT_TRUE(draw_until_the_timer_paces(display));
        }
        EXPECT_EQ(ledger.running, c.running);
        EXPECT_EQ(display.frame_timer, c.running.empty() ? 0u : c.running.begin()->first);
        const std::vector<UINT> raised_while_running =
            c.running.empty() ? std::vector<UINT>{} : std::vector<UINT>{minimum_period};
        EXPECT_EQ(ledger.raised, raised_while_running)
            << "the resolution is raised exactly while a timer runs";

        stop_frame_timer();
        stop_frame_timer(); // a second stop finds nothing to do
        EXPECT_TRUE(ledger.running.empty()) << "a timer still runs";
        EXPECT_TRUE(ledger.raised.empty()) << "the resolution is still raised";
        EXPECT_EQ(display.frame_timer, 0u);
        EXPECT_LE(ledger.most_running, 1u) << "two timers ran at once";
        EXPECT_EQ(ledger.broken, std::vector<std::string>{});
    }
    DisplayState& display = the_display();
    display.clock = &system_frame_clock;
    display.vertical_blank_check = {};
    display.frame_interval_us.store(0);
}

// How many frame messages reach `window` within `milliseconds`; each one is answered the way
// the frame cycle does, by clearing the pending flag.
int frames_within(HWND window, DWORD milliseconds) {
    int frames = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, window, WM_USER, WM_USER, PM_REMOVE)) {
            ++frames;
            the_display().frame_pending.store(0);
        }
        Sleep(5);
    }
    return frames;
}

TEST(FrameTimer, FramesArriveWhileTheTimerRunsAndNoneAfterItStopped) {
    HWND window = CreateWindowExW(0, L"STATIC", L"frames", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    DisplayState& display = the_display();
    display.window = window;
    display.frame_timer = 0;
    display.frame_pending.store(0);

    start_frame_timer();
    ASSERT_NE(display.frame_timer, 0u);
    EXPECT_GE(frames_within(window, 1000), 5) << "the timer does not post frames";
    stop_frame_timer();
    frames_within(window, 50); // a frame posted just before the stop
    display.frame_pending.store(0);
    EXPECT_EQ(frames_within(window, 500), 0) << "frames after the timer stopped";

    DestroyWindow(window);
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
