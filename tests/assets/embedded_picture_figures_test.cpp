// The figures that follow from the plant we drew: its records and point counts, and the state
// that set-up makes from it. A change to the drawing must update them here.
#include "core/flow_map.h"
#include "core/particle_step.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

struct RecordFigures {
    int points;
    uint8_t red, green, blue;
};

// Record by record: point count and colour.
const RecordFigures expected_records[] = {
    {9643, 255, 255, 255}, {4391, 0, 128, 0},    {806, 64, 255, 64}, {4959, 0, 0, 255},
    {363, 128, 128, 0},    {215, 64, 255, 255},  {171, 0, 0, 192},   {233, 0, 192, 0},
    {211, 255, 192, 192},  {276, 0, 255, 0},     {425, 255, 255, 0}, {125, 0, 255, 255},
    {60, 255, 255, 192},   {197, 128, 128, 255}, {54, 64, 64, 255},  {30, 255, 192, 255},
    {30, 128, 255, 128},   {272, 0, 64, 0},      {36, 64, 64, 0},    {10, 128, 255, 255},
    {7, 128, 128, 128},
};
constexpr int expected_record_count = sizeof expected_records / sizeof expected_records[0];
constexpr int expected_point_total = 22514;
constexpr int white_points = 9643;
constexpr int marker_cells = 12864;
constexpr PicturePoint first_white{366, 9};
constexpr PicturePoint last_white{300, 470};

const Picture& picture() {
    return embedded_picture();
}

struct SetUpWorld {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools = std::make_unique<ParticlePools>();
    SetUpWorld() { setup_world(*world, *pools, embedded_picture()); }
};

} // namespace

TEST(PlantFigures, RecordsAndPointCounts) {
    ASSERT_EQ(picture().record_count, expected_record_count);
    EXPECT_EQ(picture().point_total, expected_point_total);
    for (int r = 0; r < expected_record_count; ++r) {
        const PictureRecord& record = picture().records[r];
        const RecordFigures& expected = expected_records[r];
        EXPECT_EQ(record.point_count, expected.points) << "record " << r;
        EXPECT_EQ(record.red, expected.red) << "record " << r;
        EXPECT_EQ(record.green, expected.green) << "record " << r;
        EXPECT_EQ(record.blue, expected.blue) << "record " << r;
    }
}

TEST(PlantFigures, SetUpMakesOneFixedParticlePerWhitePointThenTheMovingOnes) {
    SetUpWorld s;
    const ParticleWorld& world = *s.world;
    ASSERT_EQ(world.count, white_points + 32000);

    const Particle& first = *world.slots[0];
    EXPECT_EQ(first.x, first_white.x);
    EXPECT_EQ(first.y, first_white.y);
    const Particle& last = *world.slots[white_points - 1];
    EXPECT_EQ(last.x, last_white.x);
    EXPECT_EQ(last.y, last_white.y);
    for (const Particle* p : {&first, &last}) {
        EXPECT_EQ(p->threshold, 255);
        EXPECT_EQ(p->red | p->green | p->blue, 0);
    }
    // The moving population follows, batch by batch, and ends on the lower right start pixel.
    const Particle& first_moving = *world.slots[white_points];
    EXPECT_EQ(first_moving.x, 319);
    EXPECT_EQ(first_moving.y, 239);
    const Particle& last_moving = *world.slots[world.count - 1];
    EXPECT_EQ(last_moving.x, 321);
    EXPECT_EQ(last_moving.y, 241);
}

TEST(PlantFigures, MarkerCellsPerValueMatchTheRecords) {
    SetUpWorld s;
    std::map<int, int> cells_per_marker;
    for (int i = 0; i < world_cell_count; ++i)
        if (s.world->flow[i] >= first_marker_value)
            ++cells_per_marker[s.world->flow[i]];

    std::map<int, int> expected;
    int total = 0;
    for (const RecordFigures& record : expected_records) {
        for (int entry = 0; entry < marker_palette_size; ++entry) {
            const RgbColour& c = marker_palette[entry];
            if (c.red == record.red && c.green == record.green && c.blue == record.blue) {
                expected[marker_for_entry(entry)] = record.points;
                total += record.points;
            }
        }
    }
    EXPECT_EQ(total, marker_cells);
    EXPECT_EQ(cells_per_marker, expected);
    // The start pixels keep their drift codes: up-left, up-right, down-left, down-right.
    EXPECT_EQ(s.world->flow[cell_index(319, 239)], 3);
    EXPECT_EQ(s.world->flow[cell_index(321, 239)], 5);
    EXPECT_EQ(s.world->flow[cell_index(319, 241)], 1);
    EXPECT_EQ(s.world->flow[cell_index(321, 241)], 7);
}

// A particle moves to any free neighbour, so the stream can reach a cell when an 8-connected
// path of non-wall cells leads there from the start pixels without touching the border (where
// it would be reborn at the centre).
TEST(PlantFigures, TheStreamReachesEveryFlowerBudAndTheBorder) {
    std::vector<bool> wall(world_cell_count, false);
    const PictureRecord& white = picture().records[0];
    for (int k = 0; k < white.point_count; ++k)
        wall[cell_index(white.points[k].x, white.points[k].y)] = true;

    std::vector<bool> reached(world_cell_count, false);
    std::deque<int> queue;
    for (const StartPixel& start : start_pixels) {
        reached[cell_index(start.x, start.y)] = true;
        queue.push_back(cell_index(start.x, start.y));
    }
    bool border_reached = false;
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        const int x = cell / world_height, y = cell % world_height;
        for (int d = 0; d < direction_count; ++d) {
            const int nx = x + direction_dx[d], ny = y + direction_dy[d];
            const int next = cell_index(nx, ny);
            if (nx == 0 || ny == 0 || nx == world_width - 1 || ny == world_height - 1) {
                border_reached = true;
                continue;
            }
            if (wall[next] || reached[next])
                continue;
            reached[next] = true;
            queue.push_back(next);
        }
    }
    EXPECT_TRUE(border_reached);
    const PicturePoint blossoms[] = {{62, 123},  {299, 83}, {117, 212}, {566, 290},
                                     {425, 395}, {574, 65}, {606, 187}, {115, 406}};
    for (const PicturePoint& b : blossoms)
        EXPECT_TRUE(reached[cell_index(b.x, b.y)]) << "blossom at " << b.x << "," << b.y;
}

// The centre around the start pixels is empty, so the first step moves the first four particles
// it visits straight out along the drift and stops the fifth against them.
TEST(PlantFigures, TheFirstStepLeavesTheCentreAlongTheDrift) {
    SetUpWorld s;
    ParticleWorld& world = *s.world;
    PixelFormatInfo format;
    derive_pixel_format(format, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    std::vector<uint8_t> pixels(static_cast<size_t>(world_width) * world_height * 4);
    FrameTarget target;
    target.pixels = pixels.data();
    target.pitch = world_width * 4;
    target.width = world_width;
    target.height = world_height;
    step_world(world, target, format);

    const int last = world.count - 1;
    const struct {
        int slot;
        int16_t x, y;
    } expected[] = {{last, 322, 242},
                    {last - 1, 318, 242},
                    {last - 2, 321, 238},
                    {last - 3, 318, 240},
                    {last - 4, 321, 241}};
    for (const auto& e : expected) {
        EXPECT_EQ(world.slots[e.slot]->x, e.x) << "slot " << e.slot;
        EXPECT_EQ(world.slots[e.slot]->y, e.y) << "slot " << e.slot;
    }
    EXPECT_EQ(world.random_cursor, 34);
}
