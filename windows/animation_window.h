// The animation's part of the saver window: DirectDraw set-up and teardown around the window's
// life, the frame message and the paint message.
#pragma once

#include <windows.h>

#include <cstdint>

struct DisplayState;

// The middle of the saver window's chain: acts on WM_CREATE, WM_DESTROY, WM_PAINT, the frame
// message WM_USER and WM_DISPLAYCHANGE (the display set up again for the new mode), then passes
// every message on to default_saver_proc and returns its result.
LRESULT CALLBACK animation_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Shows each frame pixel as multiple x multiple screen pixels, centred on the primary monitor by
// the core's rule (a monitor smaller than the frame shows its middle): sets the off-screen
// surface's size and the blit's rectangles. Before the display is set up.
void use_frame_multiple(uint32_t multiple);

// The multiple the frame is shown at.
uint32_t frame_multiple(const DisplayState& display);

// Afterwards either direct_draw and every display object exist and the world is set up, or
// direct_draw is absent (depth_unsupported says whether the bit count was why).
void setup_display();

// Releases the DirectDraw object, and with it every object it created.
void release_display();
