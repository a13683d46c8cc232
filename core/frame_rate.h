// The frame-rate meter of every front end that shows one (the X11 saver's -fps, the page's fps):
// frames per second over whole intervals of about one second.
#pragma once

#include <cstdint>

class FrameRateMeter {
  public:
    // Counts one presented frame at the given monotonic time in microseconds. The first frame
    // only opens the first interval. Returns true when an interval of at least one second has
    // closed and rate() changed.
    bool count_frame(int64_t now_us);

    // Frames per second over the last closed interval; 0 until one has closed.
    double rate() const { return rate_; }

  private:
    int64_t interval_start_us_ = -1;
    long frames_in_interval_ = 0;
    double rate_ = 0.0;
};
