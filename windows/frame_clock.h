// What the frame cycle reads of time and of the display, as one record it is handed: the system's
// (the performance counter and the display's refresh rate), or a test's simulated one.
#pragma once

#include <cstdint>

// The frame cycle's sources of time. Both functions are callable from any thread.
//
// The Windows saver keeps this clock instead of core/monotonic_clock.h: with the toolchain's
// win32 thread model, std::chrono::steady_clock reads the wall clock (gettimeofday, that is
// GetSystemTimeAsFileTime), which jumps when the time is set and moves in steps of the system
// tick, too coarse to judge millisecond waits for the vertical blank.
struct FrameClock {
    // Microseconds from an arbitrary start.
    uint64_t (*now_us)();
    // The current display mode's refresh rate in hertz as the system reports it; 0 or 1 stand
    // for the hardware's default rate, and systems that do not report it give 0.
    uint32_t (*refresh_rate_hz)();
};

// The system's clock: the performance counter, or without one the millisecond count of the
// multimedia timer (which wraps after 49.7 days); the refresh rate from GetDeviceCaps.
extern const FrameClock system_frame_clock;
