// Centring of the frame in the saver window; see frame_layout.h.
#include "core/frame_layout.h"

namespace {

int32_t centred_start(uint32_t client_size, uint32_t frame_size) {
    // Subtracting in 64 bits lets a frame larger than the client give a negative spare instead of
    // wrapping round: a client of 500 and a frame of 640 give -140, so the start is -70.
    int64_t spare = static_cast<int64_t>(client_size) - static_cast<int64_t>(frame_size);
    return static_cast<int32_t>(spare / 2);
}

} // namespace

FramePlacement centred_frame_rect(uint32_t client_width, uint32_t client_height,
                                  uint32_t frame_width, uint32_t frame_height) {
    int32_t left = centred_start(client_width, frame_width);
    int32_t top = centred_start(client_height, frame_height);
    // Right and bottom are the start plus the full frame size, so a frame starting at a negative
    // left still spans all of its width.
    return {left, top, left + static_cast<int32_t>(frame_width),
            top + static_cast<int32_t>(frame_height)};
}
