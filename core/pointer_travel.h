// The pointer rule that ends the full-screen saver: a travel of more than 4 pixels, counted as
// |dx| + |dy| from a fixed reference point, not from the previous position.
#pragma once

#include <cstdint>
#include <cstdlib>

constexpr uint32_t pointer_travel_threshold = 4;

struct PointerPosition {
    int x;
    int y;
};

// True when the pointer has travelled far enough from the reference to end the saver.
inline bool pointer_travel_ends_saver(PointerPosition reference, PointerPosition now) {
    const uint32_t dx = static_cast<uint32_t>(std::abs(now.x - reference.x));
    const uint32_t dy = static_cast<uint32_t>(std::abs(now.y - reference.y));
    return dx + dy > pointer_travel_threshold;
}
