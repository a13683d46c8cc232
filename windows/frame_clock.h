// What the frame cycle reads of time and of the display: a clock in microseconds and the
// display's refresh rate. Kept apart so that tests can run the cycle on a clock of their own.
#pragma once

#include <cstdint>

// Microseconds from an arbitrary start. Callable from any thread. Without a performance counter
// it is the millisecond count of the multimedia timer, which wraps after 49.7 days.
uint64_t frame_clock_us();

// The current display mode's refresh rate in hertz as the system reports it; 0 or 1 stand for
// the hardware's default rate, and systems that do not report it give 0.
uint32_t display_refresh_rate();
