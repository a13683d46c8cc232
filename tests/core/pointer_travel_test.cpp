// The pointer rule: more than 4 pixels of |dx| + |dy| from the reference ends the saver.
#include "core/pointer_travel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The distance is |dx| + |dy| from the fixed reference: (102, 102) is 4 away and keeps running,
// while (103, 102) and (97, 98) are 5 away and end it.
TEST(PointerTravel, EndsOnlyBeyondFourPixelsFromTheReference) {
    struct Case {
        PointerPosition now;
        bool ends;
    };
    const PointerPosition reference{100, 100};
    const Case cases[] = {
        {{100, 100}, false}, {{102, 102}, false}, {{104, 100}, false}, {{96, 100}, false},
        {{100, 96}, false},  {{98, 102}, false},  {{105, 100}, true},  {{103, 102}, true},
        {{95, 100}, true},   {{97, 98}, true},    {{100, 105}, true},  {{-5000, 100}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointer_travel_ends_saver(reference, c.now), c.ends) << c.now.x << "," << c.now.y;
}

// The wrapping rows span INT32_MAX - INT32_MIN = 4294967295 on one axis, a difference that does
// not fit in int32_t.
TEST(PointerTravel, CountsExactDistancesForAnyCoordinates) {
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
        EXPECT_EQ(pointer_travel_ends_saver({c.from_x, c.from_y}, {c.x, c.y}), c.closes)
            << c.from_x << "," << c.from_y << " -> " << c.x << "," << c.y;
}

// From x = 10 the rule first ends at x = 15, five steps on. Only the current position is measured
// against the reference, so going out by 4 and coming back adds nothing.
TEST(PointerTravel, ASlowDriftEndsOnceItIsFarEnoughAndGoingBackAddsNothing) {
    const PointerPosition reference{10, 10};
    int x = 10;
    int steps_until_end = 0;
    while (!pointer_travel_ends_saver(reference, {x, 10})) {
        ++x;
        ++steps_until_end;
    }
    EXPECT_EQ(steps_until_end, 5);
    // Out by 4 and back again: still at the reference, still running.
    EXPECT_FALSE(pointer_travel_ends_saver(reference, {14, 10}));
    EXPECT_FALSE(pointer_travel_ends_saver(reference, {10, 10}));
}

} // namespace
