// Centring the frame in areas larger and smaller than it, at every scale, and the parts of a
// window that spans several monitors.
#include "core/frame_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frames of the world's size and of scaled sizes in larger, smaller and empty areas.
TEST(LayOutFrame, CentresTheScaledFrameAndCutsItToTheArea) {
    // source_x and source_y are where the shown part starts inside the scaled frame, and shown is
    // its rectangle in the area; for 320x200 at x1, the source starts at ((640 - 320) / 2, (480 -
    // 200) / 2) = (160, 140) and the shown part fills the area.
    const struct {
        const char* what;
        FrameScale scale;
        int area_width, area_height;
        int source_x, source_y;
        // For 1365x768 the spare width 725 halves to 362 after rounding down; at 1/3 the frame is
        // 214x160, since 640 / 3 rounds up, leaving 86 and 40 spare in 300x200, hence (43, 20).
        PlacementRect shown;
    } cases[] = {
        {"the frame's own size", {1, 1}, 640, 480, 0, 0, {0, 0, 640, 480}},
        {"a larger area", {1, 1}, 1024, 768, 0, 0, {192, 144, 640, 480}},
        {"800x600", {1, 1}, 800, 600, 0, 0, {80, 60, 640, 480}},
        {"an odd spare: the left edge rounds down", {1, 1}, 1365, 768, 0, 0, {362, 144, 640, 480}},
        {"odd spare pixels go right and down", {1, 1}, 641, 483, 0, 0, {0, 1, 640, 480}},
        {"smaller: the frame's middle", {1, 1}, 320, 200, 160, 140, {0, 0, 320, 200}},
        {"600x400: the middle", {1, 1}, 600, 400, 20, 40, {0, 0, 600, 400}},
        {"one pixel short each way", {1, 1}, 639, 479, 0, 0, {0, 0, 639, 479}},
        {"wider but lower", {1, 1}, 1000, 300, 0, 90, {180, 0, 640, 300}},
        {"a one-pixel area", {1, 1}, 1, 1, 319, 239, {0, 0, 1, 1}},
        {"twice the size", {2, 1}, 1920, 1080, 0, 0, {320, 60, 1280, 960}},
        {"three times, cut to the middle", {3, 1}, 1920, 1080, 0, 180, {0, 0, 1920, 1080}},
        {"eight times in 800x600", {8, 1}, 800, 600, 2160, 1620, {0, 0, 800, 600}},
        {"eight times, odd spare cut", {8, 1}, 801, 601, 2159, 1619, {0, 0, 801, 601}},
        {"halved", {1, 2}, 320, 240, 0, 0, {0, 0, 320, 240}},
        {"a third, edges rounded up", {1, 3}, 300, 200, 0, 0, {43, 20, 214, 160}},
        {"an empty area", {1, 1}, 0, 480, 0, 0, {0, 0, 0, 0}},
        {"an area of negative width", {1, 1}, -8, 480, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure inside this iteration with the case's description, scale
        // and area.
        SCOPED_TRACE(testing::Message()
                     << c.what << ": x" << c.scale.multiple << "/" << c.scale.divisor << " in "
                     << c.area_width << "x" << c.area_height);
        const FrameLayout layout = lay_out_frame(c.scale, c.area_width, c.area_height);
        // The layout reports the scale it used, so a given scale passes through unchanged.
        EXPECT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.source_x, c.source_x);
        EXPECT_EQ(layout.source_y, c.source_y);
        EXPECT_EQ(layout.shown.x, c.shown.x);
        EXPECT_EQ(layout.shown.y, c.shown.y);
        EXPECT_EQ(layout.shown.width, c.shown.width);
        EXPECT_EQ(layout.shown.height, c.shown.height);
    }
}

// An int request goes through a scale choice first: auto_frame_scale picks by area, and 5 means
// five times even though 3200x2400 overflows 800x600.
TEST(LayOutFrame, ARequestedScaleIsChosenForTheArea) {
    EXPECT_EQ(lay_out_frame(auto_frame_scale, 1920, 1080),
              lay_out_frame(FrameScale{2, 1}, 1920, 1080));
    EXPECT_EQ(lay_out_frame(auto_frame_scale, 300, 200), lay_out_frame(FrameScale{1, 3}, 300, 200));
    EXPECT_EQ(lay_out_frame(5, 800, 600), lay_out_frame(FrameScale{5, 1}, 800, 600));
}

// Renders the areas as (x,y WxH) so a failing comparison prints readable rectangles.
std::string describe(const std::vector<PlacementRect>& areas) {
    std::string text;
    for (const PlacementRect& r : areas)
        text += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                std::to_string(r.width) + "x" + std::to_string(r.height) + ") ";
    return text;
}

// frame_areas gives the window's overlap with each monitor, in window coordinates, once per
// distinct overlap; across the seam at x 1024, a window from 924 to 1124 splits into (0, 0, 100,
// 100) and (100, 0, 100, 100).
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
        // When no monitor overlaps the window, or none is known, the whole window comes back as a
        // single area.
        const std::vector<PlacementRect> areas = frame_areas(c.window, c.monitors);
        // Vector equality checks order too; the areas follow the order of the monitor list, as the
        // left-and-above case shows.
        EXPECT_TRUE(areas == c.areas) << c.what << ": " << describe(areas);
    }
}

} // namespace
