// A progress bar on a terminal for renders that take a while: it appears once the render has
// run for a second and is redrawn at most ten times a second on one line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The bar's text for `done` of `total` frames, e.g. "[##########          ]  50%  10/20 frames".
std::string progress_line(long done, long total, int bar_width);

class ProgressBar {
  public:
    // `enabled` is false when the stream is not a terminal; nothing is ever written then.
    ProgressBar(std::FILE* stream, bool enabled, long total, int64_t start_us);

    // Reports `done` frames at monotonic time `now_us`.
    void update(long done, int64_t now_us);

    // Ends the bar's line if the bar was shown.
    void finish();

    bool shown() const { return shown_; }

  private:
    std::FILE* stream_;
    bool enabled_;
    long total_;
    int64_t start_us_;
    int64_t last_draw_us_ = 0;
    bool shown_ = false;
};
