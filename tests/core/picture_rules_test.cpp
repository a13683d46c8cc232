// The rule check on pictures that each break one rule, and the stream's way out of the centre.
#include "core/picture_rules.h"

#include "core/world_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

// A picture built in a test, with a header that may be made to disagree.
struct RawPicture {
    struct Record {
        RgbColour colour;
        std::vector<PicturePoint> points;
    };
    RawPicture(std::initializer_list<Record> list = {}) : records(list) {}

    std::vector<Record> records;
    // width and extra_total let a test make the header disagree with the records: width is written
    // as it is, and extra_total is added to the real point count.
    int32_t width = 640;
    int extra_total = 0;

    // Kept as members so the Picture that get() returns and the record array it points into stay
    // valid while the RawPicture lives; each get() rebuilds both, so an earlier reference sees the
    // newest layout.
    std::vector<PictureRecord> laid_out;
    Picture picture{};

    // Builds one PictureRecord per Record pointing at that Record's points (null for an empty
    // one), then a header of width × 480 whose point total is the sum of the point counts plus
    // extra_total, cut to 16 bits, and whose record count is cut to 8 bits.
    const Picture& get() {
        laid_out.clear();
        long total = 0;
        for (Record& r : records) {
            laid_out.push_back({static_cast<uint16_t>(r.points.size()), r.colour.red,
                                r.colour.green, r.colour.blue,
                                r.points.empty() ? nullptr : r.points.data()});
            total += static_cast<long>(r.points.size());
        }
        picture = {width, 480, static_cast<uint16_t>(total + extra_total),
                   static_cast<uint8_t>(laid_out.size()), laid_out.data()};
        return picture;
    }
};

constexpr RgbColour white{255, 255, 255};
constexpr RgbColour red{255, 0, 0};
constexpr RgbColour green{0, 255, 0};

// Collects the faults into a set, so a fault reported twice counts once and the order of findings
// does not matter.
std::set<PictureFault> faults_of(const Picture& picture) {
    std::set<PictureFault> faults;
    for (const PictureFinding& finding : check_picture(picture))
        faults.insert(finding.fault);
    return faults;
}

// Cells of a square ring around the centre with the given half side; 4-connected, or with only
// its corners' diagonal neighbours (the corner cells left out) when `corner_gaps`.
std::vector<PicturePoint> square_ring(int half, bool corner_gaps = false) {
    // For half = 6 the 13 × 13 square has 169 − 121 = 48 edge cells, or 44 without the corners;
    // points come out in scan order.
    std::vector<PicturePoint> points;
    for (int y = centre_y - half; y <= centre_y + half; ++y) {
        for (int x = centre_x - half; x <= centre_x + half; ++x) {
            const bool edge = std::abs(x - centre_x) == half || std::abs(y - centre_y) == half;
            const bool corner = std::abs(x - centre_x) == half && std::abs(y - centre_y) == half;
            if (edge && !(corner_gaps && corner))
                points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    }
    return points;
}

std::vector<PicturePoint> white_block(int count) {
    // Rows of 200 from (10, 10): 18,000 points fill rows 10 to 99, clear of the border and in scan
    // order.
    std::vector<PicturePoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<int16_t>(10 + i % 200), static_cast<int16_t>(10 + i / 200)});
    return points;
}

struct BrokenPicture {
    const char* name;
    RawPicture picture;
    std::set<PictureFault> faults;
};

} // namespace

TEST(CheckPicture, TheEmbeddedPlantKeepsEveryRule) {
    EXPECT_TRUE(check_picture(embedded_picture()).empty());
}

TEST(CheckPicture, APictureWithoutRecordsKeepsEveryRule) {
    // No records gives a point total and record count of 0.
    RawPicture empty;
    EXPECT_TRUE(check_picture(empty.get()).empty());
}

TEST(CheckPicture, NamesEachBrokenRule) {
    using F = PictureFault;
    // Each picture breaks one rule and keeps the others (points and records in scan order, clear
    // of the border, distinct colours), so the fault set must hold exactly the named fault. A
    // point at x = 700 counts as on the border, and a black record as a colour clash.
    std::vector<BrokenPicture> cases{
        {"point on a border cell", {{{white, {{5, 5}}}, {red, {{0, 100}}}}}, {F::point_on_border}},
        {"point outside the world", {{{white, {{5, 5}, {700, 5}}}}}, {F::point_on_border}},
        {"point in the last row", {{{green, {{5, 479}}}}}, {F::point_on_border}},
        {"pixel in two records",
         {{{white, {{5, 5}, {8, 8}}}, {red, {{6, 5}, {8, 8}}}}},
         {F::pixel_twice}},
        {"points out of order", {{{white, {{9, 5}, {8, 5}}}}}, {F::points_out_of_order}},
        {"records out of order", {{{white, {{9, 9}}}, {red, {{9, 8}}}}}, {F::records_out_of_order}},
        {"two records of one colour",
         {{{red, {{5, 5}}}, {red, {{6, 5}}}}},
         {F::colours_not_distinct}},
        {"a black record", {{{white, {{5, 5}}}, {{0, 0, 0}, {{6, 5}}}}}, {F::colours_not_distinct}},
        {"white record of 18,000 points", {{{white, white_block(18000)}}}, {F::too_many_walls}},
        {"a closed ring around the centre", {{{white, square_ring(6)}}}, {F::centre_closed}},
    };
    for (BrokenPicture& c : cases)
        EXPECT_EQ(faults_of(c.picture.get()), c.faults) << c.name;
}

TEST(CheckPicture, NamesAHeaderThatDisagrees) {
    // A point total one too high, a width of 641 and a record with no points are each reported as
    // a header mismatch and nothing else.
    RawPicture wrong_total{{{white, {{5, 5}}}}};
    wrong_total.extra_total = 1;
    RawPicture wrong_width{{{white, {{5, 5}}}}};
    wrong_width.width = 641;
    RawPicture empty_record{{{white, {{5, 5}}}, {red, {}}}};
    for (RawPicture* picture : {&wrong_total, &wrong_width, &empty_record})
        EXPECT_EQ(faults_of(picture->get()), std::set<PictureFault>{PictureFault::header_mismatch});
}

// A white record of 17,999 points still makes walls, so its closed ring closes the centre in;
// one of 18,000 makes none, so the same ring closes nothing.
TEST(CheckPicture, TheCentreRuleCountsOnlyWallsThatSetUpMakes) {
    // square_ring(6) has 48 cells, so the filler has 17,951 and the record 17,999 points; the
    // filler's rows 10 to 99 come before the ring in scan order.
    std::vector<PicturePoint> ring = square_ring(6);
    std::vector<PicturePoint> filler = white_block(17999 - static_cast<int>(ring.size()));
    std::vector<PicturePoint> points(filler);
    points.insert(points.end(), ring.begin(), ring.end());
    RawPicture usable{{{white, points}}};
    EXPECT_EQ(faults_of(usable.get()), std::set<PictureFault>{PictureFault::centre_closed});
    // (1, 1) is off the border and before every other point in scan order, so the record stays
    // sorted while reaching 18,000 points, and then only too_many_walls is reported.
    points.insert(points.begin(), {1, 1});
    RawPicture too_many{{{white, points}}};
    EXPECT_EQ(faults_of(too_many.get()), std::set<PictureFault>{PictureFault::too_many_walls});
}

TEST(CentreReachesBorder, ParticlesSlipThroughCornerJoinsButNotThroughClosedRings) {
    // centre_reaches_border takes one wall flag per cell, indexed y × world_width + x.
    auto walls_of = [](const std::vector<PicturePoint>& points) {
        std::vector<bool> walls(world_cell_count, false);
        for (const PicturePoint& p : points)
            walls[p.y * world_width + p.x] = true;
        return walls;
    };
    // No walls leaves the way open; a 4-connected ring of half side 3 or 200 shuts it; the half-3
    // ring without its four corners, joined only diagonally, lets the way out through the corners.
    EXPECT_TRUE(centre_reaches_border(std::vector<bool>(world_cell_count, false)));
    EXPECT_FALSE(centre_reaches_border(walls_of(square_ring(3))));
    EXPECT_FALSE(centre_reaches_border(walls_of(square_ring(200))));
    EXPECT_TRUE(centre_reaches_border(walls_of(square_ring(3, true))));
    // A closed ring that stops one cell short of the border on every side.
    EXPECT_FALSE(centre_reaches_border(walls_of(square_ring(238))));
}
