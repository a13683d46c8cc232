// Terminal progress bar for long renders.
#include "render/progress_bar.h"

#include <cmath>

namespace {
// All times here are in microseconds, the unit of start_us and now_us.
constexpr int64_t delay_before_showing_us = 1000000;
constexpr int64_t redraw_interval_us = 100000;
constexpr int bar_width = 30;
} // namespace

// Rounds up to whole seconds first and then picks a unit by size, so 125.2 s becomes 126 and reads
// "2 min 06 s". Hours round up again to whole minutes, so 3599.5 s gives 3600 and reads "1 h 00
// min". From 730 days on it counts whole years of 365.25 days.
std::string readable_duration(long double seconds) {
    char text[64];
    const long double whole = std::ceil(seconds);
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%.0Lf s", whole);
    } else if (whole < 3600) {
        const long total = static_cast<long>(whole);
        std::snprintf(text, sizeof text, "%ld min %02ld s", total / 60, total % 60);
    } else if (whole < 48 * 3600) {
        const long minutes = static_cast<long>(std::ceil(whole / 60));
        std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
    } else if (whole < 730 * 86400.0L) {
        std::snprintf(text, sizeof text, "%.0Lf days", std::ceil(whole / 86400));
    } else {
        std::snprintf(text, sizeof text, "%.0Lf years", std::floor(whole / (365.25L * 86400)));
    }
    return text;
}

// Clamps done into 0..total and total to at least 1, so the bar never overfills and zero frames
// never divide by zero. For 10 of 20 frames at width 30, 15 cells fill and the percent is 50;
// after 4 s, the time left is 4 * 10 / 10 = 4 s.
std::string progress_line(long done, long total, int width, int64_t elapsed_us) {
    if (total < 1)
        total = 1;
    if (done > total)
        done = total;
    if (done < 0)
        done = 0;
    // In long double: done * 100 overflows a long for the largest counts.
    const long double share = static_cast<long double>(done) / total;
    const long filled = static_cast<long>(share * width);
    const long percent = static_cast<long>(share * 100);
    std::string line = "[";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(width - filled), ' ');
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "] %3ld%%  %ld/%ld frames", percent, done, total);
    line += numbers;
    if (done > 0 && done < total && elapsed_us > 0) {
        const long double left_s =
            static_cast<long double>(elapsed_us) / 1e6L * (total - done) / done;
        line += ", " + readable_duration(left_s) + " left";
    }
    return line;
}

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, long total, int64_t start_us)
    : stream_(stream), enabled_(enabled), total_(total), start_us_(start_us) {}

// The leading \r moves back to the start of the line, so each draw overwrites the last. Padding to
// the previous length blanks what a longer earlier line left behind. The flush shows the line at
// once even if the stream is buffered.
void ProgressBar::draw(const std::string& line, const char* end) {
    std::string padded = line;
    if (padded.size() < drawn_length_)
        padded.append(drawn_length_ - padded.size(), ' ');
    drawn_length_ = line.size();
    std::fprintf(stream_, "\rzafimu-render: %s%s", padded.c_str(), end);
    std::fflush(stream_);
}

void ProgressBar::update(long done, int64_t now_us) {
    // Nothing shows in the first second. After that, draws are at least 0.1 s apart, except that a
    // count that reaches total_ is always drawn, so the bar ends full.
    if (!enabled_ || now_us - start_us_ < delay_before_showing_us)
        return;
    if (shown_ && now_us - last_draw_us_ < redraw_interval_us && done < total_)
        return;
    draw(progress_line(done, total_, bar_width, now_us - start_us_), "");
    shown_ = true;
    last_draw_us_ = now_us;
}

void ProgressBar::finish() {
    if (!shown_)
        return;
    // Redraws at 100% with no elapsed time, so no time left is shown. The newline keeps later
    // messages off the bar's line.
    draw(progress_line(total_, total_, bar_width), "\n");
}
