// The frame message on the window's thread: one step of the world copied to the screen. The frame
// timer (frame_timer.h) posts the message.
#pragma once

// At its own size: the off-screen surface colour-filled, locked, the world stepped into it,
// unlocked; enlarged, the world stepped into a frame in memory and the squares that changed
// written into the locked surface. Then the wait for the vertical blank and the copy to the
// screen. Judges each wait and hands the pacing to the timer once the waits do not wait.
void render_frame();
