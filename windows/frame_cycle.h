// The frame cycle: a periodic multimedia timer posts the frame message; the window's thread
// clears, steps, plots and copies one frame per message.
#pragma once

#include <windows.h>

#include <cstdint>

// Starts the periodic timer at the system's minimum period, raising the system timer
// resolution to it; when no timer can be made, the resolution is lowered again at once. After a
// successful set-up only.
void start_frame_timer();

// Stops the timer and restores the system timer resolution; nothing when no timer exists.
void stop_frame_timer();

// The timer's callback, on the timer's thread: posts WM_USER unless a frame is pending.
void CALLBACK frame_timer_callback(UINT timer, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                   DWORD_PTR reserved2);

// The frame message on the window's thread: one step of the world copied to the screen.
void render_frame();
