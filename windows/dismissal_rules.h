// The dismissal policy's password pause: close requests that follow a prompt too closely are
// refused. A pure function without platform headers, tested natively. (The pointer-travel rule is
// shared with the X11 saver: core/pointer_travel.h.)
#pragma once

#include <cstdint>

// Close requests this soon after the end of a password prompt are refused without a prompt.
constexpr uint32_t password_pause_ms = 200;

// last_check_tick before the first prompt.
constexpr uint32_t no_check_yet = 0xFFFFFFFF;

// True when a prompt ended at last_check_tick less than password_pause_ms before now; the
// tick count's wrap after 49.7 days does no harm. Never true before the first prompt.
bool within_password_pause(uint32_t last_check_tick, uint32_t now);
