// The frame timer: a periodic multimedia timer whose ticks post the frame message, at most one
// outstanding; where the wait for the vertical blank does not wait, it holds the frames to the
// display's refresh rate instead.
#pragma once

#include <windows.h>

#include <cstdint>

struct DisplayState;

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

// From now on the timer paces the frames: at most one per refresh period of the display, with
// ticks a quarter of a period apart. The window's thread calls it once the waits do not wait.
void pace_frames_by_timer(DisplayState& display);
