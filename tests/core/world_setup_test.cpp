// Set-up from small pictures: walls, markers, the moving population and the odd pictures.
#include "core/world_setup.h"

#include "core/flow_map.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture assembled from records in a test; keeps its storage alive.
struct TestPicture {
    // Each record's `points` is a pointer into the matching list here, so the lists must outlive
    // every use of the picture.
    std::vector<std::vector<PicturePoint>> point_lists;
    std::vector<PictureRecord> records;
    // Starts with no records; get() fills in the record count and the record pointer each time it
    // is called.
    Picture picture{640, 480, 0, 0, nullptr};

    void add(RgbColour colour, std::vector<PicturePoint> points) {
        point_lists.push_back(std::move(points));
        records.push_back({static_cast<uint16_t>(point_lists.back().size()), colour.red,
                           colour.green, colour.blue, point_lists.back().data()});
    }
    // The count is stored in 8 bits, so a picture built here must keep to 255 records or fewer.
    const Picture& get() {
        // Point lists may have moved while records were added; point at them again.
        for (size_t i = 0; i < records.size(); ++i)
            records[i].points = point_lists[i].data();
        picture.record_count = static_cast<uint8_t>(records.size());
        picture.records = records.data();
        return picture;
    }
};

// Lays the points out 600 to a row from (10, 10), so each point has its own cell; for example,
// point 17999 lands at (609, 39).
std::vector<PicturePoint> grid_points(int count) {
    std::vector<PicturePoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<int16_t>(10 + i % 600), static_cast<int16_t>(10 + i / 600)});
    return points;
}

constexpr RgbColour white{255, 255, 255};

} // namespace

// Three white points become walls in the first slots, followed by 4 groups of 8000 moving
// particles, 32000 in all.
TEST(SetupWorld, PlacesWallsMarkersAndTheMovingPopulation) {
    TestPicture p;
    p.add(white, {{445, 26}, {446, 26}, {250, 460}});
    p.add({0, 128, 0}, {{445, 27}, {446, 27}});
    p.add({128, 128, 128}, {{257, 422}}); // grey: no palette entry, no effect
    TestWorld t;
    setup_world(*t.world, *t.pools, p.get());

    const int fixed = 3;
    ASSERT_EQ(t.world->count, fixed + 32000);
    const int16_t wall_xy[fixed][2] = {{445, 26}, {446, 26}, {250, 460}};
    for (int k = 0; k < fixed; ++k) {
        const Particle& wall = *t.world->slots[k];
        EXPECT_EQ(&wall, &t.pools->seed_pool[k]);
        EXPECT_EQ(wall.x, wall_xy[k][0]);
        EXPECT_EQ(wall.y, wall_xy[k][1]);
        EXPECT_EQ(wall.threshold, 255);
        EXPECT_EQ(wall.red + wall.green + wall.blue, 0);
        EXPECT_EQ(t.occupancy_at(wall.x, wall.y), 1);
        EXPECT_EQ(t.flow_at(wall.x, wall.y), radial_direction(wall.x, wall.y));
    }
    // Only k = 0 and k = 7999, the first and last record of each group, are checked; the groups
    // are interleaved, so slot fixed + 4k + g holds record k of group g.
    for (int k = 0; k < 8000; k += 7999) {
        for (int g = 0; g < 4; ++g) {
            const Particle& p_kg = *t.world->slots[fixed + 4 * k + g];
            EXPECT_EQ(&p_kg, &t.pools->centre_pool[g][k]);
            EXPECT_EQ(p_kg.x, start_pixels[g].x);
            EXPECT_EQ(p_kg.y, start_pixels[g].y);
            EXPECT_EQ(p_kg.red, start_pixels[g].colour.red);
            EXPECT_EQ(p_kg.green, start_pixels[g].colour.green);
            EXPECT_EQ(p_kg.blue, start_pixels[g].colour.blue);
            EXPECT_EQ(p_kg.threshold, 0);
        }
    }
    // The last slot is fixed + 4 * 7999 + 3, which is record 7999 of group 3.
    const Particle& last = *t.world->slots[t.world->count - 1];
    EXPECT_EQ(last.x, 321);
    EXPECT_EQ(last.y, 241);
    EXPECT_EQ(last.red, 0);
    EXPECT_EQ(last.blue, 255);

    // The flow value expected on each group's start pixel, in group order.
    const Direction start_codes[4] = {3, 5, 1, 7};
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(t.occupancy_at(start_pixels[g].x, start_pixels[g].y), 8000);
        EXPECT_EQ(t.flow_at(start_pixels[g].x, start_pixels[g].y), start_codes[g]);
    }
    EXPECT_EQ(t.occupancy_at(320, 240), 0);
    // Green {0, 128, 0} is palette entry 14, and marker_for_entry gives 255 - 14 = 241.
    EXPECT_EQ(t.flow_at(445, 27), 241);
    EXPECT_EQ(t.flow_at(446, 27), 241);
    EXPECT_EQ(t.flow_at(257, 422), radial_direction(257, 422));
    EXPECT_EQ(t.world->random_cursor, 0);

    int markers = 0;
    int occupied = 0;
    for (int i = 0; i < world_cell_count; ++i) {
        markers += t.world->flow[i] >= first_marker_value;
        occupied += t.world->occupancy[i] != 0;
    }
    EXPECT_EQ(markers, 2);
    // Each group's 8000 particles share one cell, so only 3 wall cells and 4 start cells are
    // occupied.
    EXPECT_EQ(occupied, fixed + 4);
}

// The blue record at (50, 50) is stamped as marker 251 (entry 4) in every case, so a refused white
// record leaves the other records in effect.
TEST(SetupWorld, MakesWallsOnlyFromAWhiteRecordThatFitsThePool) {
    struct Case {
        const char* name;
        bool has_white;
        int white_points;
        bool null_points;
        int want_fixed;
    };
    const Case cases[] = {
        {"no white record", false, 0, false, 0},
        {"empty white record", true, 0, false, 0},
        {"white record without a point list", true, 5, true, 0},
        {"17999 white points", true, 17999, false, 17999},
        {"18000 white points", true, 18000, false, 0},
    };
    for (const Case& c : cases) {
        TestPicture p;
        p.add({0, 0, 255}, {{50, 50}});
        if (c.has_white)
            p.add(white, grid_points(c.white_points));
        const Picture& picture = p.get();
        // The picture already points at `records`, so clearing the pointer after get() still
        // reaches setup_world; calling get() again would restore it.
        if (c.null_points)
            p.records.back().points = nullptr;
        TestWorld t;
        setup_world(*t.world, *t.pools, picture);
        EXPECT_EQ(t.world->count, c.want_fixed + 32000) << c.name;
        const Particle& first = *t.world->slots[0];
        // With no walls, slot 0 holds the first particle of group 0, at its start pixel (319,
        // 239).
        if (c.want_fixed == 0) {
            EXPECT_EQ(first.x, 319) << c.name;
            EXPECT_EQ(first.y, 239) << c.name;
        } else {
            EXPECT_EQ(first.threshold, 255) << c.name;
        }
        EXPECT_EQ(t.flow_at(50, 50), 251) << c.name;
    }
}

// Entry 0 gives marker 255 and entry 41 gives 214, the two ends of the marker range.
TEST(SetupWorld, StampsTheFirstAndLastPaletteEntries) {
    TestPicture p;
    p.add({255, 0, 0}, {{100, 100}, {101, 100}});
    p.add({255, 64, 255}, {{200, 100}});
    p.add({255, 64, 254}, {{300, 100}}); // one step off an entry's colour: no marker
    TestWorld t;
    setup_world(*t.world, *t.pools, p.get());
    EXPECT_EQ(t.flow_at(100, 100), 255);
    EXPECT_EQ(t.flow_at(101, 100), 255);
    EXPECT_EQ(t.flow_at(200, 100), 214);
    EXPECT_EQ(t.flow_at(300, 100), radial_direction(300, 100));
}

// The second white record adds no wall and the second blue record stamps no marker; its point
// keeps the radial value.
TEST(SetupWorld, UsesOnlyTheFirstRecordOfAColour) {
    TestPicture p;
    p.add(white, {{10, 10}});
    p.add(white, {{20, 20}});
    p.add({0, 0, 255}, {{30, 30}});
    p.add({0, 0, 255}, {{40, 40}});
    TestWorld t;
    setup_world(*t.world, *t.pools, p.get());
    EXPECT_EQ(t.world->count, 1 + 32000);
    EXPECT_EQ(t.occupancy_at(20, 20), 0);
    EXPECT_EQ(t.flow_at(30, 30), 251);
    EXPECT_EQ(t.flow_at(40, 40), radial_direction(40, 40));
}

// (319, 239) is group 0's start pixel, and the picture's marker replaces its start code 3; group
// 1's pixel at (321, 239) keeps code 5.
TEST(SetupWorld, StampsAStartPixelThatThePictureColours) {
    TestPicture p;
    p.add({0, 0, 255}, {{319, 239}});
    TestWorld t;
    setup_world(*t.world, *t.pools, p.get());
    EXPECT_EQ(t.flow_at(319, 239), 251);
    EXPECT_EQ(t.flow_at(321, 239), 5);
}

// Entries 0 to 41 make 42 colours, 7 groups of 6; each marker is 255 minus its entry, so 241 maps
// back to entry 14.
TEST(MarkerPalette, RunsThroughSevenGroupsOfSixHues) {
    struct Row {
        int entry;
        RgbColour colour;
    };
    const Row rows[] = {{0, {255, 0, 0}},    {1, {255, 255, 0}},    {4, {0, 0, 255}},
                        {13, {128, 128, 0}}, {14, {0, 128, 0}},     {19, {64, 64, 0}},
                        {24, {255, 192, 192}}, {33, {128, 255, 255}}, {38, {64, 255, 64}},
                        {41, {255, 64, 255}}};
    for (const Row& r : rows) {
        const RgbColour& c = marker_palette[r.entry];
        EXPECT_EQ(c.red, r.colour.red) << "entry " << r.entry;
        EXPECT_EQ(c.green, r.colour.green) << "entry " << r.entry;
        EXPECT_EQ(c.blue, r.colour.blue) << "entry " << r.entry;
    }
    EXPECT_EQ(marker_for_entry(0), 255);
    EXPECT_EQ(marker_for_entry(41), 214);
    EXPECT_EQ(entry_for_marker(241), 14);
}
