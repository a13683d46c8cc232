// A progress bar on a terminal for renders that take a while: it appears once the render has
// run for a second, is redrawn at most ten times a second on one line and tells the time left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The bar's text for `done` of `total` frames after `elapsed_us` of rendering, e.g.
// "[##########          ]  50%  10/20 frames, 4 s left". The time left is the time so far
// scaled to the frames still to come; it is left out before the first frame and at the end.
std::string progress_line(long done, long total, int bar_width, int64_t elapsed_us = 0);

// "4 s", "2 min 05 s", "3 h 20 min", "12 days" or "58494241 years": a time as a person reads it.
std::string readable_duration(long double seconds);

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
    void draw(const std::string& line, const char* end);

    std::FILE* stream_;
    bool enabled_;
    long total_;
    int64_t start_us_;
    int64_t last_draw_us_ = 0;
    bool shown_ = false;
    size_t drawn_length_ = 0; // a shorter line is padded so that nothing of the last one stays
};
