// The still of the running animation that the preview shows: a mature frame of the world with
// the embedded picture, shrunk so that the stream and the flowers still read at 160x120.
#pragma once

#include "tools/art/rgb_image.h"

constexpr int preview_width = 160;
constexpr int preview_height = 120;
constexpr long preview_frame = 6000; // the frame the still is taken from

// Sets a fresh world up with the embedded picture and steps it `frames` times; the last frame.
// Uses the program's one world, so it can run once per process.
RgbPixels render_animation_frame(long frames);

// Shrinks by a whole factor. Each block takes the mean colour of its lit pixels, dimmed when
// fewer than a quarter of them are lit, so single particles neither vanish nor turn to grey.
RgbPixels shrink_frame(const RgbPixels& frame, int factor);
