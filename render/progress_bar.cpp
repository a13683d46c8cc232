// Terminal progress bar for long renders.
#include "render/progress_bar.h"

namespace {
constexpr int64_t delay_before_showing_us = 1000000;
constexpr int64_t redraw_interval_us = 100000;
constexpr int bar_width = 30;
} // namespace

std::string progress_line(long done, long total, int width) {
    if (total < 1)
        total = 1;
    if (done > total)
        done = total;
    if (done < 0)
        done = 0;
    const long filled = done * width / total;
    const long percent = done * 100 / total;
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(width - filled), ' ');
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "] %3ld%%  %ld/%ld frames", percent, done, total);
    return line + numbers;
}

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, long total, int64_t start_us)
    : stream_(stream), enabled_(enabled), total_(total), start_us_(start_us) {}

void ProgressBar::update(long done, int64_t now_us) {
    if (!enabled_ || now_us - start_us_ < delay_before_showing_us)
        return;
    if (shown_ && now_us - last_draw_us_ < redraw_interval_us && done < total_)
        return;
    std::fprintf(stream_, "\rzafimu-render: %s", progress_line(done, total_, bar_width).c_str());
    std::fflush(stream_);
    shown_ = true;
    last_draw_us_ = now_us;
}

void ProgressBar::finish() {
    if (!shown_)
        return;
    std::fprintf(stream_, "\rzafimu-render: %s\n",
                 progress_line(total_, total_, bar_width).c_str());
    std::fflush(stream_);
}
