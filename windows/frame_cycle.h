// The frame cycle: a periodic multimedia timer posts the frame message; the window's thread
// clears, steps, plots, waits for the vertical blank and copies one frame per message. Where that
// wait does not wait, the timer holds the frames to the display's refresh rate instead.
#pragma once

#include <windows.h>

#include <cstdint>

// Takes the display's refresh rate from the display's clock and starts the periodic timer at the
// system's minimum period, raising the system timer resolution to it; when no timer can be made,
// the resolution is lowered again at once. After a successful set-up only.
void start_frame_timer();

// Kills the timer, if one runs, and lowers the system timer resolution, if it is raised; the
// display is then left without a timer (frame_timer 0).
void stop_frame_timer();

// The timer's callback, on the timer's thread: posts WM_USER unless a frame is pending or, once
// the timer paces the frames, this refresh period has had its frame.
void CALLBACK frame_timer_callback(UINT timer, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                   DWORD_PTR reserved2);

// The frame message on the window's thread: one step of the world copied to the screen, enlarged
// square by square when the frame's multiple is above 1. Judges each wait for the vertical blank
// and hands the pacing to the timer once the waits do not wait.
void render_frame();
