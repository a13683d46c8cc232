// The dismissal policy's password pause; see dismissal_rules.h.
#include "windows/dismissal_rules.h"

bool within_password_pause(uint32_t last_check_tick, uint32_t now) {
    return last_check_tick != no_check_yet && now - last_check_tick < password_pause_ms;
}
