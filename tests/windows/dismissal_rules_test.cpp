// The dismissal policy's pause after a refused password.
#include "windows/dismissal_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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
