// Where the 640x480 frame sits in the saver window: centred, with signed coordinates so that a
// client area smaller than the frame still shows the frame's middle.
#pragma once

#include <cstdint>

struct FramePlacement {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The frame_width x frame_height rectangle centred in a client area; halving rounds toward zero.
// A client area narrower or lower than the frame gives a negative left or top.
FramePlacement centred_frame_rect(uint32_t client_width, uint32_t client_height,
                                  uint32_t frame_width, uint32_t frame_height);
