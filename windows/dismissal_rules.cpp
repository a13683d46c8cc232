// The dismissal policy's numeric rules; see dismissal_rules.h.
#include "windows/dismissal_rules.h"

namespace {

uint32_t distance(int32_t a, int32_t b) {
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    return a >= b ? ua - ub : ub - ua;
}

} // namespace

bool mouse_travel_closes(int32_t from_x, int32_t from_y, int32_t x, int32_t y) {
    return distance(x, from_x) + distance(y, from_y) > mouse_move_threshold;
}

bool within_password_pause(uint32_t last_check_tick, uint32_t now) {
    return last_check_tick != no_check_yet && now - last_check_tick < password_pause_ms;
}
