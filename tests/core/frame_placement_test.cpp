// Centring the frame in windows larger and smaller than it, frames of other sizes, and the parts
// of a window that spans several monitors.
#include "core/frame_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

// Frames of the world's size and of scaled sizes in larger, smaller and empty windows. Where the
// frame has the world's size, the short form of place_frame must agree.
TEST(FramePlacement, CentresTheFrameAndCutsItToTheWindow) {
    const struct {
        const char* what;
        int window_width, window_height, frame_width, frame_height;
        int source_x, source_y;
        PlacementRect shown;
    } cases[] = {
        {"the frame's own size", 640, 480, 640, 480, 0, 0, {0, 0, 640, 480}},
        {"a larger window", 1024, 768, 640, 480, 0, 0, {192, 144, 640, 480}},
        {"odd spare pixels go right and down", 641, 483, 640, 480, 0, 0, {0, 1, 640, 480}},
        {"smaller: the frame's middle", 320, 200, 640, 480, 160, 140, {0, 0, 320, 200}},
        {"one pixel short each way", 639, 479, 640, 480, 0, 0, {0, 0, 639, 479}},
        {"wider but lower", 1000, 300, 640, 480, 0, 90, {180, 0, 640, 300}},
        {"a one-pixel window", 1, 1, 640, 480, 319, 239, {0, 0, 1, 1}},
        {"twice the size", 1920, 1080, 1280, 960, 0, 0, {320, 60, 1280, 960}},
        {"three times, cut to the middle", 1920, 1080, 1920, 1440, 0, 180, {0, 0, 1920, 1080}},
        {"halved", 320, 240, 320, 240, 0, 0, {0, 0, 320, 240}},
        {"a third, edges rounded up", 300, 200, 214, 160, 0, 0, {43, 20, 214, 160}},
        {"no frame", 1024, 768, 0, 480, 0, 0, {0, 0, 0, 0}},
        {"an empty window", 0, 480, 640, 480, 0, 0, {0, 0, 0, 0}},
        {"a window of negative width", -8, 480, 640, 480, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.frame_width << "x" << c.frame_height
                                        << " in " << c.window_width << "x" << c.window_height);
        std::vector<FramePlacement> placements = {
            place_frame(c.window_width, c.window_height, c.frame_width, c.frame_height)};
        if (c.frame_width == 640 && c.frame_height == 480)
            placements.push_back(place_frame(c.window_width, c.window_height));
        for (const FramePlacement& placement : placements) {
            EXPECT_EQ(placement.source_x, c.source_x);
            EXPECT_EQ(placement.source_y, c.source_y);
            EXPECT_EQ(placement.shown.x, c.shown.x);
            EXPECT_EQ(placement.shown.y, c.shown.y);
            EXPECT_EQ(placement.shown.width, c.shown.width);
            EXPECT_EQ(placement.shown.height, c.shown.height);
        }
    }
}

bool same(const std::vector<PlacementRect>& a, const std::vector<PlacementRect>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width ||
            a[i].height != b[i].height)
            return false;
    return true;
}

std::string describe(const std::vector<PlacementRect>& areas) {
    std::string text;
    for (const PlacementRect& r : areas)
        text += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                std::to_string(r.width) + "x" + std::to_string(r.height) + ") ";
    return text;
}

TEST(FrameAreas, OnePartPerMonitorTheWindowCovers) {
    const std::vector<PlacementRect> side_by_side = {{0, 0, 1024, 768}, {1024, 0, 800, 600}};
    const struct {
        const char* what;
        PlacementRect window;
        std::vector<PlacementRect> monitors;
        std::vector<PlacementRect> areas;
    } cases[] = {
        {"a full-screen window over two monitors", {0, 0, 1824, 768}, side_by_side, side_by_side},
        {"a window on one monitor (as xscreensaver gives each)",
         {1024, 0, 800, 600},
         side_by_side,
         {{0, 0, 800, 600}}},
        {"a window across the seam, in window coordinates",
         {924, 100, 200, 100},
         side_by_side,
         {{0, 0, 100, 100}, {100, 0, 100, 100}}},
        {"a second monitor left of and above the first",
         {-1280, -200, 2304, 968},
         {{0, 0, 1024, 768}, {-1280, -200, 1280, 1024}},
         {{1280, 200, 1024, 768}, {0, 0, 1280, 968}}},
        {"mirrored monitors count once",
         {0, 0, 1024, 768},
         {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
         {{0, 0, 1024, 768}}},
        {"no monitors known", {0, 0, 1024, 768}, {}, {{0, 0, 1024, 768}}},
        {"monitors that miss the window", {5000, 0, 640, 480}, side_by_side, {{0, 0, 640, 480}}},
    };
    for (const auto& c : cases) {
        const std::vector<PlacementRect> areas = frame_areas(c.window, c.monitors);
        EXPECT_TRUE(same(areas, c.areas)) << c.what << ": " << describe(areas);
    }
}

} // namespace
