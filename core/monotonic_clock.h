// The clock the X11 saver and the renderer measure frame rates and progress with. The Windows
// saver has its own (windows/frame_clock.h): its toolchain's steady_clock reads the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

// Microseconds on a clock that never jumps (unaffected by changes of the wall-clock time).
inline int64_t monotonic_us() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since_start).count();
}
