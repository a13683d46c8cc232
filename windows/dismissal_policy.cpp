// The dismissal policy of the full-screen saver; see dismissal_policy.h.
#include "windows/dismissal_policy.h"

#include "core/pointer_travel.h"
#include "windows/dismissal_rules.h"
#include "windows/password_hooks.h"
#include "windows/shell_state.h"

namespace {

constexpr WPARAM power_critical_resume = 3; // PWR_CRITICALRESUME of WM_POWER

void post_close_request(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// Reads the pointer and asks the shared travel rule whether the move from last_cursor_pos ends the
// saver. Only when it does are the close posted and the reference point moved to the present
// position; if GetCursorPos fails, the message changes nothing.
void apply_mouse_rule(HWND window) {
    ShellState& shell = the_shell();
    POINT now;
    if (!GetCursorPos(&now))
        return;
    if (pointer_travel_ends_saver({shell.last_cursor_pos.x, shell.last_cursor_pos.y},
                                  {now.x, now.y})) {
        post_close_request(window);
        shell.last_cursor_pos = now;
    }
}

// The guarded stage: full screen, closing not yet allowed. Returns true with a result when the
// message is answered here.
bool guard_full_screen(HWND window, UINT message, WPARAM wparam, LRESULT& result) {
    ShellState& shell = the_shell();
    if (message == WM_CLOSE) {
        // On Windows 95/98/Me a close that confirm_close turns down is swallowed. The cursor
        // position is taken again so that later travel is measured from where the pointer now is.
        if (shell.is_win9x && !confirm_close(window)) {
            GetCursorPos(&shell.last_cursor_pos);
            result = 0;
            return true;
        }
        // Passed on, the close reaches DefWindowProcA, which destroys the window.
        return false;
    }
    if (message == WM_APP) {
        if (!shell.is_win9x)
            return false;
        // Without a verifier the answer is 1.
        result = shell.password_verifier ? shell.password_verifier(window) : 1;
        return true;
    }
    // While the password check runs, the input rules below are skipped, so keys and clicks in the
    // prompt post no further closes.
    if (shell.password_check_running)
        return false;

    switch (message) {
    case WM_SHOWWINDOW:
        if (wparam)
            SetCursor(nullptr);
        return false;
    case WM_ACTIVATEAPP:
        if (!wparam)
            post_close_request(window);
        return false;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        // Answering here keeps DefWindowProcA from setting the class cursor again.
        result = 1;
        return true;
    case WM_POWER:
        if (wparam == power_critical_resume)
            post_close_request(window);
        return false;
    case WM_MOUSEMOVE:
        apply_mouse_rule(window);
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_POWERBROADCAST:
        post_close_request(window);
        return false;
    default:
        return false;
    }
}

} // namespace

LRESULT CALLBACK default_saver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const ShellState& shell = the_shell();
    if (!shell.preview_mode && !shell.close_allowed) {
        LRESULT result = 0;
        if (guard_full_screen(window, message, wparam, result))
            return result;
    }
    // The test against 0 keeps WM_NULL (message 0) from closing the saver when no autoplay message
    // is known.
    if (shell.autoplay_message != 0 && message == shell.autoplay_message) {
        post_close_request(window);
        return shell.password_verifier ? 1 : 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
