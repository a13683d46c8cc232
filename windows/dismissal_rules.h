// The dismissal policy's two numeric rules: how far the mouse may travel, and the pause after a
// refused password. Pure functions without platform headers, tested natively.
#pragma once

#include <cstdint>

// The cursor must travel more than this, as |dx| + |dy| in pixels, to close the saver.
constexpr uint32_t mouse_move_threshold = 4;

// Close requests this soon after the end of a password prompt are refused without a prompt.
constexpr uint32_t password_pause_ms = 200;

// last_check_tick before the first prompt.
constexpr uint32_t no_check_yet = 0xFFFFFFFF;

// True when the cursor at (x, y) is more than mouse_move_threshold from (from_x, from_y).
// Distances are 32-bit and compared unsigned, as the platform's coordinates allow any value.
bool mouse_travel_closes(int32_t from_x, int32_t from_y, int32_t x, int32_t y);

// True when a prompt ended at last_check_tick less than password_pause_ms before now; the
// tick count's wrap after 49.7 days does no harm. Never true before the first prompt.
bool within_password_pause(uint32_t last_check_tick, uint32_t now);
