// The full-screen frame's whole-number enlargement, chosen from the user's Scale setting and the
// size of the primary monitor. Window-free, so that it builds and is tested on every platform.
#pragma once

#include <cstdint>

// The registry value as the saver found it: present only when it was a 32-bit number.
struct ScaleSetting {
    bool present = false;
    uint32_t value = 0;
};

// The multiple each frame pixel is shown at, 1 or more. An absent setting, 1, and anything above
// 8 leave the frame at its own size; 0 takes the largest multiple up to 8 whose frame fits the
// monitor; 2 to 8 take that multiple, or the largest that fits when it does not.
int saver_frame_multiple(const ScaleSetting& setting, int monitor_width, int monitor_height);
