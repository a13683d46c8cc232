// The shell's state: one record shared by the saver's entry, window, dismissal policy and
// password hooks, all on the process's one thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <imm.h>

#include "windows/dismissal_rules.h"

// "VerifyScreenSavePwd" of PASSWORD.CPL: non-zero when the password was accepted.
using PasswordVerifier = BOOL(WINAPI*)(HWND owner);
// "ImmAssociateContext" of IMM32.DLL: attaches a context and returns the one it replaced.
using ImmAssociateContextFunction = HIMC(WINAPI*)(HWND window, HIMC context);

struct ShellState {
    HINSTANCE instance = nullptr;
    bool is_win9x = false;     // on Windows 95/98/Me
    bool preview_mode = false; // the saver window is the child of a preview window
    HWND saver_window = nullptr;
    bool close_allowed = false; // once the saver may close; never cleared
    bool password_check_running = false;
    HMODULE password_module = nullptr;
    PasswordVerifier password_verifier = nullptr; // set only while password_module is loaded
    UINT autoplay_message = 0;                    // "QueryCancelAutoPlay", or 0
    HMODULE imm_module = nullptr;
    ImmAssociateContextFunction imm_associate_context = nullptr;
    HIMC saved_input_context = nullptr;
    POINT last_cursor_pos = {0, 0};          // where mouse travel is measured from
    uint32_t last_check_tick = no_check_yet; // GetTickCount at the end of the last prompt
};

// The process's one shell state, in static storage.
ShellState& the_shell();

// A window handle read from the command line.
inline HWND window_from_handle(uint32_t value) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// The owner of a dialog: the window whose decimal handle starts handle_text when it exists,
// otherwise the foreground window. handle_text may be null.
HWND owner_from_handle_text(const char* handle_text);

// An export looked up by name as the function type it is known to have.
template <typename Function> Function library_function(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
