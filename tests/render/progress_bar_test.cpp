// The progress bar: its text, and when it is drawn at all.
#include "render/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string read_all(std::FILE* file) {
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(ProgressBar, LineShowsShareAndCount) {
    EXPECT_EQ(progress_line(0, 20, 10), "[          ]   0%  0/20 frames");
    EXPECT_EQ(progress_line(10, 20, 10), "[#####     ]  50%  10/20 frames");
    EXPECT_EQ(progress_line(19, 20, 10), "[######### ]  95%  19/20 frames");
    EXPECT_EQ(progress_line(20, 20, 10), "[##########] 100%  20/20 frames");
    EXPECT_EQ(progress_line(25, 20, 10), "[##########] 100%  20/20 frames");
}

TEST(ProgressBar, StaysSilentForShortRendersAndOffTerminals) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ProgressBar quick(file, true, 100, 0);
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
    bar.update(102, 1050000); // too soon
    bar.update(200, 1100000); // drawn
    bar.finish();
    const std::string text = read_all(file);
    std::fclose(file);
    EXPECT_EQ(text, "\rzafimu-render: " + progress_line(101, 1000, 30) +
                        "\rzafimu-render: " + progress_line(200, 1000, 30) +
                        "\rzafimu-render: " + progress_line(1000, 1000, 30) + "\n");
}

} // namespace
