// The frame timer's start and stop: with the multimedia timer functions replaced in the program's
// import table, the calls and their arguments, and the system timer resolution raised and lowered
// in pairs even when no timer can be made; with the real functions, frames arrive while the timer
// runs and none after it stopped.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <string>
#include <vector>

#include "import_patch.h"
#include "windows/display_state.h"
#include "windows/frame_cycle.h"

namespace {

constexpr UINT minimum_period = 3;
std::vector<std::string> timer_calls;
MMRESULT next_timer_id = 0;

MMRESULT WINAPI fake_get_dev_caps(LPTIMECAPS caps, UINT size) {
    timer_calls.push_back("GetDevCaps " + std::to_string(size));
    caps->wPeriodMin = minimum_period;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_begin_period(UINT period) {
    timer_calls.push_back("BeginPeriod " + std::to_string(period));
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_end_period(UINT period) {
    timer_calls.push_back("EndPeriod " + std::to_string(period));
    return TIMERR_NOERROR;
}
MMRESULT WINAPI fake_set_event(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR,
                               UINT flags) {
    timer_calls.push_back("SetEvent " + std::to_string(delay) + " " + std::to_string(resolution) +
                          (flags == (TIME_PERIODIC | TIME_CALLBACK_FUNCTION) ? " periodic" : " ?") +
                          (callback == frame_timer_callback ? "" : " other callback"));
    return next_timer_id;
}
MMRESULT WINAPI fake_kill_event(UINT id) {
    timer_calls.push_back("KillEvent " + std::to_string(id));
    return TIMERR_NOERROR;
}

size_t count_starting(const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(timer_calls.begin(), timer_calls.end(), [&](const std::string& call) {
            return call.compare(0, prefix.size(), prefix) == 0;
        }));
}

TEST(FrameTimer, StartAndStopRaiseAndLowerTheResolutionInPairs) {
    const ImportPatch patches[] = {
        {"winmm.dll", "timeGetDevCaps", reinterpret_cast<const void*>(&fake_get_dev_caps)},
        {"winmm.dll", "timeBeginPeriod", reinterpret_cast<const void*>(&fake_begin_period)},
        {"winmm.dll", "timeEndPeriod", reinterpret_cast<const void*>(&fake_end_period)},
        {"winmm.dll", "timeSetEvent", reinterpret_cast<const void*>(&fake_set_event)},
        {"winmm.dll", "timeKillEvent", reinterpret_cast<const void*>(&fake_kill_event)},
    };
    for (const ImportPatch& patch : patches)
        ASSERT_TRUE(patch.found());
    const struct {
        const char* what;
        MMRESULT timer_id;
        std::vector<std::string> at_start, at_stop;
    } cases[] = {
        {"a timer that starts",
         7,
         {"GetDevCaps 8", "BeginPeriod 3", "SetEvent 3 3 periodic"},
         {"KillEvent 7", "GetDevCaps 8", "EndPeriod 3"}},
        // No timer: the raised resolution is lowered at once, and stopping has nothing to do.
        {"a timer that cannot be made",
         0,
         {"GetDevCaps 8", "BeginPeriod 3", "SetEvent 3 3 periodic", "EndPeriod 3"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayState& display = the_display();
        display.frame_timer = 0;
        next_timer_id = c.timer_id;
        timer_calls.clear();
        start_frame_timer();
        EXPECT_EQ(timer_calls, c.at_start);
        EXPECT_EQ(display.frame_timer, c.timer_id);
        timer_calls.clear();
        stop_frame_timer();
        EXPECT_EQ(timer_calls, c.at_stop);
        display.frame_timer = 0;
    }
}

TEST(FrameTimer, EveryRaisedResolutionIsLoweredAgain) {
    const ImportPatch patches[] = {
        {"winmm.dll", "timeGetDevCaps", reinterpret_cast<const void*>(&fake_get_dev_caps)},
        {"winmm.dll", "timeBeginPeriod", reinterpret_cast<const void*>(&fake_begin_period)},
        {"winmm.dll", "timeEndPeriod", reinterpret_cast<const void*>(&fake_end_period)},
        {"winmm.dll", "timeSetEvent", reinterpret_cast<const void*>(&fake_set_event)},
        {"winmm.dll", "timeKillEvent", reinterpret_cast<const void*>(&fake_kill_event)},
    };
    timer_calls.clear();
    for (const MMRESULT timer_id : {5u, 0u, 9u, 0u}) {
        the_display().frame_timer = 0;
        next_timer_id = timer_id;
        start_frame_timer();
        stop_frame_timer();
    }
    the_display().frame_timer = 0;
    EXPECT_EQ(count_starting("BeginPeriod"), 4u);
    EXPECT_EQ(count_starting("EndPeriod"), 4u);
    EXPECT_EQ(count_starting("KillEvent"), 2u);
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

    display.frame_timer = 0;
    DestroyWindow(window);
}

} // namespace
