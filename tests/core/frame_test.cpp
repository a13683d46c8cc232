// Whole frames: the first step after set-up, clearing, and frames that never change.
#include "core/frame.h"

#include "core/world_setup.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A small plant-like fixture away from the centre: a white wall segment, a blue patch, a green
// patch and a grey dot.
struct FixturePicture {
    std::vector<PicturePoint> white, blue, green, grey;
    std::vector<PictureRecord> records;
    Picture picture{};

    FixturePicture() {
        for (int16_t x = 330; x < 400; ++x)
            white.push_back({x, 200});
        for (int16_t y = 150; y < 170; ++y)
            for (int16_t x = 250; x < 290; ++x)
                blue.push_back({x, y});
        for (int16_t y = 300; y < 310; ++y)
            for (int16_t x = 330; x < 360; ++x)
                green.push_back({x, y});
        grey.push_back({100, 400});
        records = {{static_cast<uint16_t>(white.size()), 255, 255, 255, white.data()},
                   {static_cast<uint16_t>(blue.size()), 0, 0, 255, blue.data()},
                   {static_cast<uint16_t>(green.size()), 0, 128, 0, green.data()},
                   {1, 128, 128, 128, grey.data()}};
        picture = {640, 480, 0, static_cast<uint8_t>(records.size()), records.data()};
    }
};

struct DepthCase {
    const char* name;
    uint32_t bits, red, green, blue;
};
const DepthCase depths[] = {{"8", 8, 0, 0, 0},
                            {"16", 16, 0xF800, 0x07E0, 0x001F},
                            {"24", 24, 0xFF0000, 0xFF00, 0xFF},
                            {"32", 32, 0xFF0000, 0xFF00, 0xFF}};

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Sets a fresh world up with the fixture and hashes frame `frames` at the given depth.
uint64_t hash_of_frame(const DepthCase& depth, int frames) {
    FixturePicture fixture;
    TestWorld t;
    setup_world(*t.world, *t.pools, fixture.picture);
    derive_pixel_format(t.format, depth.bits, depth.red, depth.green, depth.blue);
    const int32_t pitch = static_cast<int32_t>(640 * t.format.bytes_per_pixel);
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 480, 0xEE);
    FrameTarget target{pixels.data(), pitch, 640, 480};
    for (int i = 0; i < frames; ++i)
        render_frame_into(*t.world, target, t.format);
    return fnv1a(pixels);
}

} // namespace

TEST(FirstStep, MovesTheCentreParticlesAsTheRandomTableDecides) {
    FixturePicture fixture;
    TestWorld t;
    setup_world(*t.world, *t.pools, fixture.picture);
    t.step();
    const int last = t.world->count - 1;
    const int16_t want[4][2] = {{322, 242}, {318, 242}, {321, 238}, {318, 240}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.world->slots[last - i]->x, want[i][0]) << "particle " << i;
        EXPECT_EQ(t.world->slots[last - i]->y, want[i][1]) << "particle " << i;
    }
    EXPECT_EQ(t.world->slots[last - 4]->x, 321);
    EXPECT_EQ(t.world->slots[last - 4]->y, 241);
    EXPECT_EQ(t.world->random_cursor, 34);
}

TEST(RenderFrameInto, ClearsBeforeSteppingAndSparesRowPadding) {
    FixturePicture fixture;
    TestWorld t;
    setup_world(*t.world, *t.pools, fixture.picture);
    const int32_t pitch = 640 * 4 + 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 480, 0x77);
    FrameTarget target{pixels.data(), pitch, 640, 480};
    render_frame_into(*t.world, target, t.format);

    size_t lit = 0;
    for (int y = 0; y < 480; ++y) {
        const uint8_t* row = pixels.data() + y * pitch;
        for (int x = 0; x < 640; ++x) {
            uint32_t value = load_pixel(row + 4 * x, 4);
            ASSERT_NE(value, 0x77777777u) << x << "," << y;
            lit += value != 0;
        }
        for (int i = 640 * 4; i < pitch; ++i)
            ASSERT_EQ(row[i], 0x77) << "padding of row " << y;
    }
    // The four start pixels and the first moves light a handful of pixels; the walls are black.
    EXPECT_GT(lit, 4u);
    EXPECT_LT(lit, 100u);
}

TEST(RenderFrameInto, GivesTheSameFramesOnEveryRun) {
    // Pinned from a reviewed run; a change here means the animation itself changed.
    const uint64_t pinned[] = {0x510075d1cd6c4c44ull, 0x9f1100db8dce3971ull, 0xe3eb42f5eaeeeebdull,
                               0xa7fb017497de7d81ull};
    for (size_t i = 0; i < std::size(depths); ++i) {
        const uint64_t first = hash_of_frame(depths[i], 300);
        EXPECT_EQ(first, hash_of_frame(depths[i], 300)) << depths[i].name << " bits";
        EXPECT_EQ(first, pinned[i]) << depths[i].name << " bits: 0x" << std::hex << first;
    }
}

TEST(StepWorld, PlotsOnlyInsideATargetSmallerThanTheWorld) {
    TestWorld t;
    t.add_fixed(10, 10);
    t.add_fixed(400, 10); // right of a 320-column target
    t.add_fixed(10, 300); // below a 240-row target
    for (Particle* p : {t.world->slots[0], t.world->slots[1], t.world->slots[2]})
        p->red = 200;
    FrameTarget small = t.target;
    small.width = 320;
    small.height = 240;
    step_world(*t.world, small, t.format);
    EXPECT_EQ(t.pixel_at(10, 10), 0xC80909u);
    EXPECT_EQ(t.pixel_at(400, 10), 0u);
    EXPECT_EQ(t.pixel_at(10, 300), 0u);
}
