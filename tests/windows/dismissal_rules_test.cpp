// The dismissal policy's numeric rules: mouse travel and the pause after a refused password.
#include "windows/dismissal_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MouseTravel, ClosesAboveFourPixelsOfCombinedTravel) {
    const struct {
        int32_t from_x, from_y, x, y;
        bool closes;
    } cases[] = {
        {512, 384, 512, 384, false},
        {512, 384, 516, 384, false},
        {512, 384, 517, 384, true},
        {512, 384, 514, 386, false},
        {512, 384, 509, 382, true},
        {512, 384, 512, 379, true},
        {-3, -3, -1, -1, false},
        {-3, -3, 0, -1, true},
        // Coordinates far apart must not wrap into a small distance.
        {INT32_MIN, 0, INT32_MAX, 0, true},
        {0, INT32_MAX, 0, INT32_MIN, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mouse_travel_closes(c.from_x, c.from_y, c.x, c.y), c.closes)
            << c.from_x << "," << c.from_y << " -> " << c.x << "," << c.y;
}

TEST(PasswordPause, RefusesWithin200msOfTheLastPrompt) {
    const struct {
        uint32_t last, now;
        bool within;
    } cases[] = {
        {no_check_yet, 0, false},
        {no_check_yet, 100, false},
        {1000, 1000, true},
        {1000, 1199, true},
        {1000, 1200, false},
        {1000, 5000, false},
        {0xFFFFFFA0u, 0x00000010u, true}, // 112 ms, across the tick count's wrap
        {0xFFFFFFA0u, 0x00000070u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(within_password_pause(c.last, c.now), c.within) << c.last << " " << c.now;
}

} // namespace
