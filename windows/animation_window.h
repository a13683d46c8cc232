// The animation's part of the saver window: DirectDraw set-up and teardown around the window's
// life, the frame message and the paint message.
#pragma once

#include <windows.h>

#include <cstdint>

// The middle of the saver window's chain: acts on WM_CREATE, WM_DESTROY, WM_PAINT and the frame
// message WM_USER, then passes every message on to default_saver_proc and returns its result.
LRESULT CALLBACK animation_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Centres the frame on the primary monitor (signed, so a small monitor shows the middle).
void compute_layout();

// Shows each frame pixel as multiple x multiple screen pixels: sets the frame's size on the
// screen and centres it again. Before the display is set up.
void use_frame_multiple(uint32_t multiple);

// Afterwards either direct_draw and every display object exist and the world is set up, or
// direct_draw is absent (depth_unsupported says whether the bit count was why).
void setup_display();

// Releases the DirectDraw object, and with it every object it created.
void release_display();
