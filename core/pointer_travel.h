// The pointer rule that ends a full-screen saver: a travel of more than 4 pixels, counted as
// |dx| + |dy| from a reference point, not from the previous position.
#pragma once

#include <cstdint>

// The pointer must travel more than this, as |dx| + |dy| in pixels, to end the saver.
constexpr uint32_t mouse_move_threshold = 4;

struct PointerPosition {
    int32_t x;
    int32_t y;
};

// True when the pointer has travelled far enough from the reference to end the saver. Each
// distance is taken exactly in 32 unsigned bits, as the platforms allow any coordinates.
inline bool pointer_travel_ends_saver(PointerPosition reference, PointerPosition now) {
    const auto distance = [](int32_t a, int32_t b) {
        const uint32_t ua = static_cast<uint32_t>(a);
        const uint32_t ub = static_cast<uint32_t>(b);
        return a >= b ? ua - ub : ub - ua;
    };
    return distance(now.x, reference.x) + distance(now.y, reference.y) > mouse_move_threshold;
}
