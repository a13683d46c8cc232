// The one clock the front ends measure frame rates and progress with.
#pragma once

#include <chrono>
#include <cstdint>

// Microseconds on a clock that never jumps (unaffected by changes of the wall-clock time).
inline int64_t monotonic_us() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since_start).count();
}
