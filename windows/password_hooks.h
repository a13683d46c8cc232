// The Windows 95/98/Me screen-saver password: the verifier around a full-screen run, the check
// before a close, and the password-change mode. On other platforms every call does nothing.
#pragma once

#include <windows.h>

#include <cstdint>

// Switches the system's screen-saver-running state (Windows 95/98/Me only).
void set_saver_running(bool on);

// Before a full-screen window exists: when "ScreenSaveUsePassword" is on, loads the verifier
// from the system directory and switches the screen-saver-running state on.
void load_password_verifier();

// After the message loop (also when no window was made): frees the verifier and, if one was
// found, switches the screen-saver-running state off.
void unload_password_verifier();

// True when the window may close. Runs the verifier through WM_APP on the window's own
// procedure; refuses silently while a prompt runs or within the pause after a refused one.
bool confirm_close(HWND window);

// The password-change mode: owner from the handle text, else the foreground window. Returns 0.
int32_t change_password(const char* handle_text);

// Shows the system's password-change dialog for "SCRSAVE", if MPR.DLL offers it.
void run_password_change(HWND owner);
