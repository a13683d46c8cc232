// Centring the frame in windows larger and smaller than it, and the black borders around it.
#include "core/frame_placement.h"

#include <gtest/gtest.h>

namespace {

long area(const PlacementRect& rect) {
    return static_cast<long>(rect.width) * rect.height;
}

TEST(CentredFrameRect, CentresTheFrameWithSignedEdges) {
    const struct {
        uint32_t width, height;
        FrameEdges place;
    } cases[] = {
        {1024, 768, {192, 144, 832, 624}}, {800, 600, {80, 60, 720, 540}},
        {640, 480, {0, 0, 640, 480}},      {1365, 768, {362, 144, 1002, 624}},
        {600, 400, {-20, -40, 620, 440}}, // smaller: the middle stays on screen
        {0, 0, {-320, -240, 320, 240}},
    };
    for (const auto& c : cases) {
        const FrameEdges place = centred_frame_rect(c.width, c.height, 640, 480);
        EXPECT_EQ(place.left, c.place.left) << c.width << "x" << c.height;
        EXPECT_EQ(place.top, c.place.top) << c.width << "x" << c.height;
        EXPECT_EQ(place.right, c.place.right) << c.width << "x" << c.height;
        EXPECT_EQ(place.bottom, c.place.bottom) << c.width << "x" << c.height;
    }
}

TEST(FramePlacement, CentresTheFrameAndListsTheBordersAround) {
    struct Case {
        int width, height;
        int source_x, source_y;
        PlacementRect shown;
    };
    const Case cases[] = {
        {640, 480, 0, 0, {0, 0, 640, 480}},
        {1024, 768, 0, 0, {192, 144, 640, 480}},
        {641, 483, 0, 0, {0, 1, 640, 480}},     // odd spare pixels go right and down
        {320, 200, 160, 140, {0, 0, 320, 200}}, // smaller: the frame's middle
        {639, 479, 0, 0, {0, 0, 639, 479}},
        {1000, 300, 0, 90, {180, 0, 640, 300}}, // wider but lower
        {1, 1, 319, 239, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const FramePlacement placement = place_frame(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(placement.source_x, c.source_x);
        EXPECT_EQ(placement.source_y, c.source_y);
        EXPECT_EQ(placement.shown.x, c.shown.x);
        EXPECT_EQ(placement.shown.y, c.shown.y);
        EXPECT_EQ(placement.shown.width, c.shown.width);
        EXPECT_EQ(placement.shown.height, c.shown.height);

        // The borders and the frame tile the window exactly.
        long covered = area(placement.shown);
        for (int i = 0; i < placement.border_count; ++i) {
            const PlacementRect& border = placement.borders[i];
            EXPECT_GT(area(border), 0);
            EXPECT_GE(border.x, 0);
            EXPECT_GE(border.y, 0);
            EXPECT_LE(border.x + border.width, c.width);
            EXPECT_LE(border.y + border.height, c.height);
            covered += area(border);
        }
        EXPECT_EQ(covered, static_cast<long>(c.width) * c.height);
    }
}

TEST(FramePlacement, BordersDoNotOverlapTheFrame) {
    const FramePlacement placement = place_frame(1024, 768);
    ASSERT_EQ(placement.border_count, 4);
    const PlacementRect& frame = placement.shown;
    for (int i = 0; i < placement.border_count; ++i) {
        const PlacementRect& b = placement.borders[i];
        const bool apart = b.x + b.width <= frame.x || frame.x + frame.width <= b.x ||
                           b.y + b.height <= frame.y || frame.y + frame.height <= b.y;
        EXPECT_TRUE(apart) << "border " << i;
    }
}

TEST(FramePlacement, EmptyWindowShowsNothing) {
    const FramePlacement placement = place_frame(0, 480);
    EXPECT_EQ(area(placement.shown), 0);
    EXPECT_EQ(placement.border_count, 0);
}

} // namespace
