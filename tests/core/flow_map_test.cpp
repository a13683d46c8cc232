// The radial flow map: sector boundaries, the cells nearest them, and the cells per code.
#include "core/flow_map.h"

#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FlowMap, BoundarySlopesHaveTheirKnownValues) {
    EXPECT_NEAR(std::tan(-1.082104135), -1.8807264597, 1e-10);
    EXPECT_NEAR(std::tan(0.48869219), 0.5317094309, 1e-10);
}

TEST(FlowMap, PointsEveryCellAwayFromTheCentre) {
    struct Case {
        int x, y;
        Direction code;
    };
    const Case cases[] = {
        // The centre and its neighbours.
        {320, 240, 0}, {320, 239, 4}, {319, 240, 2}, {321, 240, 6},
        {319, 239, 3}, {321, 239, 5}, {319, 241, 1}, {321, 241, 7},
        // Axes, and steep cells beside the centre column.
        {320, 0, 4}, {320, 479, 0}, {0, 240, 2}, {639, 240, 6}, {319, 0, 4}, {321, 479, 0},
        // Corners.
        {0, 0, 3}, {639, 0, 5}, {0, 479, 1}, {639, 479, 7},
        // The cells nearest the sector boundaries, in pairs on either side.
        {525, 131, 6}, {446, 173, 5}, {525, 349, 6}, {446, 307, 7},
        {115, 349, 2}, {68, 374, 1}, {115, 131, 2}, {68, 106, 3},
        {429, 35, 4}, {387, 114, 5}, {429, 445, 0}, {387, 366, 7},
        {211, 445, 0}, {253, 366, 1}, {211, 35, 4}, {253, 114, 3},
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
