// Where the 640x480 frame goes in client areas of every size.
#include "core/frame_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameLayout, CentresTheFrameWithSignedEdges) {
    const struct {
        uint32_t width, height;
        FramePlacement place;
    } cases[] = {
        {1024, 768, {192, 144, 832, 624}}, {800, 600, {80, 60, 720, 540}},
        {640, 480, {0, 0, 640, 480}},      {1365, 768, {362, 144, 1002, 624}},
        {600, 400, {-20, -40, 620, 440}}, // smaller: the middle stays on screen
        {0, 0, {-320, -240, 320, 240}},
    };
    for (const auto& c : cases) {
        FramePlacement place = centred_frame_rect(c.width, c.height, 640, 480);
        EXPECT_EQ(place.left, c.place.left) << c.width << "x" << c.height;
        EXPECT_EQ(place.top, c.place.top) << c.width << "x" << c.height;
        EXPECT_EQ(place.right, c.place.right) << c.width << "x" << c.height;
        EXPECT_EQ(place.bottom, c.place.bottom) << c.width << "x" << c.height;
    }
}

} // namespace
