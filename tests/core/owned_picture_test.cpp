// Records collected from images in the picture's own order, and pictures that own them.
#include "core/owned_picture.h"

#include "tests/core/picture_test_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr RgbColour red{255, 0, 0};
constexpr RgbColour blue{0, 0, 255};
constexpr RgbColour white{255, 255, 255};

void set(std::vector<RgbColour>& image, int x, int y, RgbColour colour) {
    image[static_cast<size_t>(y) * world_width + x] = colour;
}

} // namespace

// Blue appears first in the scan although red's points lie further left on later rows: records
// follow first occurrence, points follow rows then columns.
TEST(CollectColourRecords, OrdersRecordsByFirstOccurrenceAndPointsByScan) {
    std::vector<RgbColour> image(world_cell_count, RgbColour{0, 0, 0});
    set(image, 300, 5, blue);
    set(image, 2, 6, red);
    set(image, 639, 6, blue);
    set(image, 1, 7, red);
    set(image, 0, 479, white);
    const std::vector<ColourRecord> records = collect_colour_records(image);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].colour.blue, 255);
    EXPECT_EQ(records[1].colour.red, 255);
    EXPECT_EQ(records[2].colour.green, 255);
    ASSERT_EQ(records[0].points.size(), 2u);
    EXPECT_EQ(records[0].points[1].x, 639);
    ASSERT_EQ(records[1].points.size(), 2u);
    EXPECT_EQ(records[1].points[0].x, 2);
    EXPECT_EQ(records[1].points[1].x, 1);
    EXPECT_EQ(records[2].points[0].y, 479);
}

// Drawing the embedded plant and collecting it again gives the plant itself: the same rule of
// record order and point order that its generator used.
TEST(CollectColourRecords, GivesBackTheEmbeddedPlant) {
    const OwnedPicture plant(collect_colour_records(draw_picture(embedded_picture())));
    EXPECT_TRUE(same_picture(embedded_picture(), plant.view()));
}

TEST(OwnedPicture, LaysRecordsBackToBackAndStaysValidWhenMoved) {
    std::vector<ColourRecord> records{{white, {{10, 10}, {11, 10}}}, {red, {{12, 12}}}};
    OwnedPicture original(records);
    OwnedPicture moved(std::move(original));
    const Picture& view = moved.view();
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 480);
    EXPECT_EQ(view.point_total, 3);
    ASSERT_EQ(view.record_count, 2);
    EXPECT_EQ(view.records[1].points, view.records[0].points + 2);
    EXPECT_EQ(view.records[1].points[0].x, 12);
    EXPECT_EQ(view.records[0].red, 255);
    EXPECT_EQ(view.records[0].blue, 255);
}

TEST(OwnedPicture, EmptyPictureHasNoRecords) {
    const OwnedPicture empty;
    EXPECT_EQ(empty.view().record_count, 0);
    EXPECT_EQ(empty.view().point_total, 0);
    EXPECT_EQ(empty.view().width, 640);
}
