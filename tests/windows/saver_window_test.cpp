// The saver window's procedure and the dismissal policy behind it, with real messages sent to a
// window of the saver's procedure: which messages the shell answers itself and which it passes
// on, and which ones post a close request. The animation in between is a stand-in that records
// what reaches it and passes it on to the dismissal policy, as the animation does.
#include <windows.h>

#include <gtest/gtest.h>
#include <vector>

#include "windows/dismissal_policy.h"
#include "windows/saver_window.h"
#include "windows/shell_state.h"

std::vector<UINT> passed_on;

// Stands in for the animation's procedure (animation_window.cpp is not linked).
LRESULT CALLBACK animation_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    passed_on.push_back(message);
    return default_saver_proc(window, message, wparam, lparam);
}

namespace {

constexpr char test_class_name[] = "ZafimuSaverWindowTest";
constexpr WPARAM power_suspend_request = 1;     // PWR_SUSPENDREQUEST of WM_POWER
constexpr WPARAM power_critical_resume = 3;     // PWR_CRITICALRESUME
constexpr WPARAM power_broadcast_suspend = 4;   // PBT_APMSUSPEND
constexpr WPARAM power_broadcast_resume = 0x12; // PBT_APMRESUMEAUTOMATIC

// A small window of the saver's procedure, created as the given mode; WM_CREATE and its
// follow-ups are done and forgotten.
HWND make_window(bool preview) {
    static const ATOM registered = [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = saver_window_proc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = test_class_name;
        return RegisterClassA(&window_class);
    }();
    EXPECT_NE(registered, 0);
    ShellState& shell = the_shell();
    shell = ShellState{};
    shell.preview_mode = preview;
    // The saver's procedures are ANSI ones, so the window is too.
    HWND window = CreateWindowExA(0, test_class_name, "Screen Saver", WS_POPUP, 0, 0, 40, 30,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    MSG message;
    while (PeekMessageA(&message, window, 0, 0, PM_REMOVE))
        ;
    passed_on.clear();
    return window;
}

// Removes the close requests posted to `window` and counts them.
int close_requests(HWND window) {
    int count = 0;
    MSG message;
    while (PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        ++count;
    return count;
}

bool was_passed_on(UINT message) {
    for (UINT seen : passed_on)
        if (seen == message)
            return true;
    return false;
}

struct MessageCase {
    const char* what;
    bool preview;
    bool close_allowed;
    UINT message;
    WPARAM wparam;
    bool passed_on; // reaches the animation and the policy
    bool closes;    // a close request is posted
};

TEST(SaverWindow, AnswersOrPassesOnEachMessageAndClosesOnlyOnInput) {
    const MessageCase cases[] = {
        // The three system commands that would leave the full-screen saver are refused there,
        // compared whole: with a low bit set they are other commands.
        {"SC_NEXTWINDOW", false, false, WM_SYSCOMMAND, SC_NEXTWINDOW, false, false},
        {"SC_PREVWINDOW", false, false, WM_SYSCOMMAND, SC_PREVWINDOW, false, false},
        {"SC_SCREENSAVE", false, false, WM_SYSCOMMAND, SC_SCREENSAVE, false, false},
        // (Not SC_SCREENSAVE + 1: Wine's own About box has that number.)
        {"SC_NEXTWINDOW + 1", false, false, WM_SYSCOMMAND, SC_NEXTWINDOW + 1, true, false},
        {"SC_PREVWINDOW + 2", false, false, WM_SYSCOMMAND, SC_PREVWINDOW + 2, true, false},
        {"SC_NEXTWINDOW in the preview", true, false, WM_SYSCOMMAND, SC_NEXTWINDOW, true, false},
        {"WM_SETTEXT", false, false, WM_SETTEXT, 0, false, false},
        // Losing activation closes; gaining it does not.
        {"WM_ACTIVATEAPP 0", false, false, WM_ACTIVATEAPP, 0, true, true},
        {"WM_ACTIVATEAPP 1", false, false, WM_ACTIVATEAPP, 1, true, false},
        // Power: WM_POWER only on a critical resume, WM_POWERBROADCAST always.
        {"WM_POWER suspend request", false, false, WM_POWER, power_suspend_request, true, false},
        {"WM_POWER critical resume", false, false, WM_POWER, power_critical_resume, true, true},
        {"WM_POWERBROADCAST suspend", false, false, WM_POWERBROADCAST, power_broadcast_suspend,
         true, true},
        {"WM_POWERBROADCAST resume", false, false, WM_POWERBROADCAST, power_broadcast_resume, true,
         true},
        // Presses close, releases do not.
        {"WM_SYSKEYDOWN", false, false, WM_SYSKEYDOWN, 'X', true, true},
        {"WM_RBUTTONDOWN", false, false, WM_RBUTTONDOWN, MK_RBUTTON, true, true},
        {"WM_MBUTTONDOWN", false, false, WM_MBUTTONDOWN, MK_MBUTTON, true, true},
        {"WM_SYSKEYUP", false, false, WM_SYSKEYUP, 'X', true, false},
        {"WM_RBUTTONUP", false, false, WM_RBUTTONUP, 0, true, false},
        {"WM_MBUTTONUP", false, false, WM_MBUTTONUP, 0, true, false},
        {"WM_MOUSEWHEEL", false, false, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), true, false},
        // The preview never closes on input.
        {"WM_SYSKEYDOWN in the preview", true, false, WM_SYSKEYDOWN, 'X', true, false},
        {"WM_ACTIVATEAPP 0 in the preview", true, false, WM_ACTIVATEAPP, 0, true, false},
        // Once closing is allowed, input goes straight to the system and timers are swallowed.
        {"WM_SYSKEYDOWN once closing is allowed", false, true, WM_SYSKEYDOWN, 'X', false, false},
        {"WM_RBUTTONDOWN once closing is allowed", false, true, WM_RBUTTONDOWN, 0, false, false},
        {"WM_TIMER once closing is allowed", false, true, WM_TIMER, 1, false, false},
        {"WM_TIMER", false, false, WM_TIMER, 1, true, false},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = make_window(c.preview);
        the_shell().close_allowed = c.close_allowed;
        const LRESULT result = SendMessageA(window, c.message, c.wparam, 0);
        EXPECT_EQ(was_passed_on(c.message), c.passed_on);
        EXPECT_EQ(close_requests(window), c.closes ? 1 : 0);
        if (!c.passed_on) {
            EXPECT_EQ(result, 0);
        }
        DestroyWindow(window);
    }
}

TEST(SaverWindow, ItsTitleNeverChanges) {
    HWND window = make_window(false);
    EXPECT_FALSE(SetWindowTextA(window, "another title"));
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Screen Saver");
    DestroyWindow(window);
}

// On Windows 95/98/Me the saver registers "QueryCancelAutoPlay": a medium inserted while it runs
// asks to close it, and its AutoPlay is cancelled only while a password protects the desktop.
BOOL WINAPI refusing_verifier(HWND) {
    return FALSE;
}

TEST(SaverWindow, QueryCancelAutoPlayClosesAndCancelsOnlyWithAPassword) {
    const struct {
        const char* what;
        bool preview;
        bool close_allowed;
        bool password;
        LRESULT cancels;
    } cases[] = {
        {"no password", false, false, false, 0},
        {"a password", false, false, true, 1},
        {"a password, in the preview", true, false, true, 1},
        {"a password, closing allowed", false, true, true, 1},
    };
    const UINT autoplay = RegisterWindowMessageA("QueryCancelAutoPlay");
    ASSERT_NE(autoplay, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = make_window(c.preview);
        ShellState& shell = the_shell();
        shell.is_win9x = true;
        shell.autoplay_message = autoplay;
        shell.close_allowed = c.close_allowed;
        shell.password_verifier = c.password ? refusing_verifier : nullptr;
        EXPECT_EQ(SendMessageA(window, autoplay, 0, 0), c.cancels);
        EXPECT_EQ(close_requests(window), 1);
        shell = ShellState{};
        DestroyWindow(window);
    }
    // Elsewhere nothing is registered, and the same message means nothing.
    HWND window = make_window(false);
    EXPECT_EQ(SendMessageA(window, autoplay, 0, 0), 0);
    EXPECT_EQ(close_requests(window), 0);
    DestroyWindow(window);
}

} // namespace
