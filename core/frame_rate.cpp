// Frame-rate measurement; see frame_rate.h.
#include "core/frame_rate.h"

namespace {
constexpr int64_t interval_us = 1000000;
}

bool FrameRateMeter::count_frame(int64_t now_us) {
    // A negative start means no interval is open yet: the first frame only records its time and is
    // not counted.
    if (interval_start_us_ < 0) {
        interval_start_us_ = now_us;
        return false;
    }
    ++frames_in_interval_;
    const int64_t elapsed = now_us - interval_start_us_;
    if (elapsed < interval_us)
        return false;
    // The frame closing the interval is counted too: 61 frames over 1,016,000 microseconds give
    // about 60.04 frames per second.
    rate_ = static_cast<double>(frames_in_interval_) * 1e6 / static_cast<double>(elapsed);
    interval_start_us_ = now_us;
    frames_in_interval_ = 0;
    return true;
}
