// The saver window of class "WindowsScreenSaverClass" and the thread's message loop.
#pragma once

#include <windows.h>

#include <cstdint>

// Error result when the saver window could not be created.
constexpr int32_t saver_window_failed = -1;

// Runs full screen (parent null) or as a preview child of parent until the window is destroyed.
// Returns the WM_QUIT code (0), 0 at once when a full-screen saver already runs, and
// saver_window_failed when no window could be created.
int32_t run_saver(HWND parent);

// The desktop the full-screen window covers, every monitor of it: the screen's clip box.
RECT screen_clip_box();

// The class's window procedure: the shell's own cases, everything else to the animation.
LRESULT CALLBACK saver_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
