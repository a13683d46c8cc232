// The page's step pacing; see step_pacer.h.
#include "web/step_pacer.h"

#include <cmath>

namespace {

constexpr double step_ms = 1000.0 / steps_per_second;

} // namespace

int StepPacer::steps_due(double now_ms) {
    // Step times fall half-way between refreshes of a 60 Hz display, so that the display
    // callback's jitter never gives two steps at one refresh and none at the next.
    if (!started_) {
        started_ = true;
        origin_ms_ = now_ms - 1.5 * step_ms;
        steps_taken_ = 1;
        return 1;
    }
    const double due = std::floor((now_ms - origin_ms_) / step_ms) - steps_taken_;
    if (due <= 0)
        return 0;
    if (due > max_steps_per_refresh) {
        steps_taken_ += max_steps_per_refresh;
        origin_ms_ = now_ms - (steps_taken_ + 0.5) * step_ms;
        return max_steps_per_refresh;
    }
    steps_taken_ += due;
    return static_cast<int>(due);
}
