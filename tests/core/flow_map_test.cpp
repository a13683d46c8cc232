// The radial flow map: sector boundaries, the cells nearest them, and the cells per code.
#include "core/flow_map.h"

#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

// The four sector boundaries that radial_direction uses, found by probing it 10^8 columns from the
// centre on either side, where one row changes the slope dy/dx by 10^-8: the boundaries are the
// tangents of -62, -28, 28 and 62 degrees.
TEST(FlowMap, BoundarySlopesHaveTheirKnownValues) {
    constexpr int reach = 100000000;
    struct Boundary {
        double slope;
        Direction below_right, above_right; // codes either side of it, right of the centre
        Direction below_left, above_left;   // and left of it
    };
    const Boundary boundaries[] = {
        {-1.8807264597, 4, 5, 0, 1},
        {-0.5317094309, 5, 6, 1, 2},
        {0.5317094309, 6, 7, 2, 3},
        {1.8807264597, 7, 0, 3, 4},
    };
    for (const Boundary& boundary : boundaries) {
        for (const int side : {+1, -1}) {
            SCOPED_TRACE(testing::Message() << "slope " << boundary.slope << ", "
                                            << (side > 0 ? "right" : "left") << " of the centre");
            const Direction below = side > 0 ? boundary.below_right : boundary.below_left;
            const Direction above = side > 0 ? boundary.above_right : boundary.above_left;
            // The cell at slope rows / reach on this side.
            auto code_at = [&](int rows) {
                return radial_direction(centre_x + side * reach, centre_y + side * rows);
            };
            int low = static_cast<int>(std::floor((boundary.slope - 1e-3) * reach));
            int high = static_cast<int>(std::ceil((boundary.slope + 1e-3) * reach));
            ASSERT_EQ(code_at(low), below);
            ASSERT_EQ(code_at(high), above);
            while (high - low > 1) {
                const int middle = low + (high - low) / 2;
                if (code_at(middle) == below)
                    low = middle;
                else
                    high = middle;
            }
            // The boundary lies between low / reach and high / reach.
            EXPECT_NEAR(static_cast<double>(high) / reach, boundary.slope, 1e-7);
        }
    }
}

TEST(FlowMap, PointsEveryCellAwayFromTheCentre) {
    struct Case {
        int x, y;
        Direction code;
    };
    const Case cases[] = {
        // The centre and its neighbours.
        {320, 240, 0},
        {320, 239, 4},
        {319, 240, 2},
        {321, 240, 6},
        {319, 239, 3},
        {321, 239, 5},
        {319, 241, 1},
        {321, 241, 7},
        // Axes, and steep cells beside the centre column.
        {320, 0, 4},
        {320, 479, 0},
        {0, 240, 2},
        {639, 240, 6},
        {319, 0, 4},
        {321, 479, 0},
        // Corners.
        {0, 0, 3},
        {639, 0, 5},
        {0, 479, 1},
        {639, 479, 7},
        // The cells nearest the sector boundaries, in pairs on either side.
        {525, 131, 6},
        {446, 173, 5},
        {525, 349, 6},
        {446, 307, 7},
        {115, 349, 2},
        {68, 374, 1},
        {115, 131, 2},
        {68, 106, 3},
        {429, 35, 4},
        {387, 114, 5},
        {429, 445, 0},
        {387, 366, 7},
        {211, 445, 0},
        {253, 366, 1},
        {211, 35, 4},
        {253, 114, 3},
    };
    TestWorld t;
    build_flow_map(*t.world);
    for (const Case& c : cases) {
        EXPECT_EQ(t.flow_at(c.x, c.y), c.code) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(radial_direction(c.x, c.y), c.code) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST(FlowMap, CoversEachSectorWithItsKnownNumberOfCells) {
    TestWorld t;
    t.flow_at(5, 5) = 250; // a marker that the build must overwrite
    build_flow_map(*t.world);
    int cells[256] = {};
    for (uint8_t value : t.world->flow)
        ++cells[value];
    const int expected[8] = {30502, 34199, 54620, 34392, 30756, 34322, 54279, 34130};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(cells[code], expected[code]) << "code " << code;
    EXPECT_EQ(cells[250], 0);
}
