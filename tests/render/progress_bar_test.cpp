// The progress bar: its text, and when it is drawn at all.
#include "render/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string read_all(std::FILE* file) {
    // The writes left the position at the end of the temporary file, so it is rewound before
    // reading.
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

// 19 of 20 is 95%, and 9.5 of 10 cells rounds down to 9. A count above the total is shown as the
// total, so 25 of 20 reads as full.
TEST(ProgressBar, LineShowsShareAndCount) {
    EXPECT_EQ(progress_line(0, 20, 10), "[          ]   0%  0/20 frames");
    EXPECT_EQ(progress_line(10, 20, 10), "[#####     ]  50%  10/20 frames");
    EXPECT_EQ(progress_line(19, 20, 10), "[######### ]  95%  19/20 frames");
    EXPECT_EQ(progress_line(20, 20, 10), "[##########] 100%  20/20 frames");
    EXPECT_EQ(progress_line(25, 20, 10), "[##########] 100%  20/20 frames");
}

// Time left scales elapsed time by remaining over done. 10 of 20 in 4 s leaves 10 frames at 0.4 s
// each, so 4 s. 1 of 61 in 1 s leaves 60 s, shown as 1 min 00 s.
TEST(ProgressBar, LineTellsTheTimeLeftWhileFramesRemain) {
    const struct {
        long done, total;
        int64_t elapsed_us;
        const char* ends_with;
    } cases[] = {
        {10, 20, 4000000, " 10/20 frames, 4 s left"},
        {1, 61, 1000000, ", 1 min 00 s left"},
        {1, 3601, 1000000, ", 1 h 00 min left"},
        {1, 100, 3600000000, ", 5 days left"},
        // The largest count the option takes: no overflow, and a time that says it all.
        {5238, 9223372036854775807, 1000000,
         "5238/9223372036854775807 frames, 55798209 years left"},
        {0, 20, 4000000, " 0/20 frames"}, // nothing to scale yet
        {20, 20, 4000000, " 20/20 frames"},
    };
    for (const auto& c : cases) {
        const std::string line = progress_line(c.done, c.total, 10, c.elapsed_us);
        const std::string end = c.ends_with;
        ASSERT_GE(line.size(), end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
    // Without the elapsed argument no time is shown. 5238 of the largest count is under one
    // percent, so the line reads 0% with an empty bar.
    EXPECT_EQ(progress_line(5238, 9223372036854775807, 10).substr(0, 17), "[          ]   0%");
}

TEST(ProgressBar, StaysSilentForShortRendersAndOffTerminals) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ProgressBar quick(file, true, 100, 0);
    // Done within a second, so it is never drawn. piped, built with false below, stays silent even
    // at 5 s.
    quick.update(100, 900000); // done within a second
    quick.finish();
    ProgressBar piped(file, false, 100, 0);
    piped.update(50, 5000000);
    piped.finish();
    EXPECT_EQ(read_all(file), "");
    std::fclose(file);
}

TEST(ProgressBar, AppearsAfterASecondAndRedrawsAtMostTenTimesASecond) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ProgressBar bar(file, true, 1000, 0);
    bar.update(100, 999999);
    EXPECT_FALSE(bar.shown());
    bar.update(101, 1000000); // drawn
    // This comes 50 ms after the last drawing, under the tenth of a second between redraws.
    bar.update(102, 1050000); // too soon
    bar.update(200, 1100000); // drawn
    bar.finish();
    const std::string text = read_all(file);
    std::fclose(file);
    // The last line is shorter than the one before: padded, so nothing of it stays.
    const std::string second = progress_line(200, 1000, 30, 1100000);
    const std::string last = progress_line(1000, 1000, 30);
    // Each drawing starts with a carriage return and the program's prefix. The bar is 30 cells
    // wide, and finish ends with a newline.
    EXPECT_EQ(text, "\rzafimu-render: " + progress_line(101, 1000, 30, 1000000) +
                        "\rzafimu-render: " + second + "\rzafimu-render: " + last +
                        std::string(second.size() - last.size(), ' ') + "\n");
}

} // namespace
