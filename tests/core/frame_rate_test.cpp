// The -fps meter: frames over whole intervals of at least a second.
#include "core/frame_rate.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRateMeter, MeasuresFramesPerSecondOverClosedIntervals) {
    FrameRateMeter meter;
    int64_t now = 5000000;
    EXPECT_FALSE(meter.count_frame(now)); // opens the first interval
    for (int i = 1; i < 60; ++i)
        EXPECT_FALSE(meter.count_frame(now + i * 16667));
    EXPECT_EQ(meter.rate(), 0.0);
    EXPECT_TRUE(meter.count_frame(now + 60 * 16667)); // 60 frames in 1.00002 s
    EXPECT_NEAR(meter.rate(), 60.0, 0.01);

    now += 60 * 16667;
    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE(meter.count_frame(now + i * 150000));
    EXPECT_TRUE(meter.count_frame(now + 2000000)); // a stall: 7 frames in 2 s
    EXPECT_NEAR(meter.rate(), 3.5, 1e-9);
}

} // namespace
