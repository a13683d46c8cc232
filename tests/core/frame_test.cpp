// Whole frames: the first step after set-up, clearing, and frames that never change.
#include "core/frame.h"

#include "core/world_setup.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Every colour, 256 x 256 x 256, plotted in each layout that has a writer of its own and in one
// that has none: each pixel is what its format encodes for the colour.
TEST(StepWorld, PlotsEveryColourAsItsFormatEncodesIt) {
    const DepthCase layouts[] = {depths[0], depths[1], {"16 (5-5-5)", 16, 0x7C00, 0x03E0, 0x001F},
                                 depths[2], depths[3], {"16 (4-4-4)", 16, 0x0F00, 0x00F0, 0x000F}};
    auto world = std::make_unique<ParticleWorld>();
    std::vector<Particle> records(particle_table_size);
    for (int32_t i = 0; i < particle_table_size; ++i)
        add_particle(*world, records[i], static_cast<int16_t>(i % 640),
                     static_cast<int16_t>(i / 640), 0, 0, 0, fixed_threshold);
    for (const DepthCase& layout : layouts) {
        SCOPED_TRACE(layout.name);
        PixelFormatInfo format;
        derive_pixel_format(format, layout.bits, layout.red, layout.green, layout.blue);
        const uint32_t bytes = format.bytes_per_pixel;
        std::vector<uint8_t> pixels(size_t{640} * 480 * bytes);
        const FrameTarget target{pixels.data(), static_cast<int32_t>(640 * bytes), 640, 480};
        // Red by round; green and blue by slot, so that each round plots 65,536 colours.
        int wrong = 0;
        for (int red = 0; red < 256 && wrong == 0; ++red) {
            for (int32_t i = 0; i < particle_table_size; ++i) {
                records[i].red = static_cast<uint8_t>(red);
                records[i].green = static_cast<uint8_t>(i >> 8);
                records[i].blue = static_cast<uint8_t>(i);
            }
            plot_world(*world, target, format);
            for (int32_t i = 0; i < particle_table_size && wrong < 3; ++i) {
                const Particle& p = records[i];
                const uint32_t shown = load_pixel(pixels.data() + i * bytes, bytes);
                const uint32_t wanted = encode_pixel(format, p.red, p.green, p.blue);
                if (shown != wanted) {
                    ++wrong;
                    ADD_FAILURE() << "colour " << int{p.red} << "," << int{p.green} << ","
                                  << int{p.blue} << ": pixel 0x" << std::hex << shown
                                  << ", wanted 0x" << wanted;
                }
            }
        }
    }
}

// A second frame drawn without a step, in another format, beside a world stepped at one depth
// and a copy stepped at the second frame's own: every drawing, also after frames it skipped,
// gives the pixels the step itself drew at that depth.
TEST(SteppedFrame, ADrawingWithoutAStepIsWhatTheStepDrewInThatFormat) {
    const DepthCase rgb555{"16 (5-5-5)", 16, 0x7C00, 0x03E0, 0x001F};
    const struct {
        DepthCase stepped_at, drawn_at;
    } cases[] = {{depths[3], depths[0]}, {depths[1], depths[0]}, {depths[0], depths[3]},
                 {depths[3], rgb555},    {depths[0], depths[2]}, {depths[2], depths[2]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stepped_at.name) + " bits stepped, " + c.drawn_at.name +
                     " bits drawn");
        TestWorld stepped, reference;
        setup_world(*stepped.world, *stepped.pools, embedded_picture());
        setup_world(*reference.world, *reference.pools, embedded_picture());
        PixelFormatInfo stepped_format, drawn_format;
        derive_pixel_format(stepped_format, c.stepped_at.bits, c.stepped_at.red, c.stepped_at.green,
                            c.stepped_at.blue);
        derive_pixel_format(drawn_format, c.drawn_at.bits, c.drawn_at.red, c.drawn_at.green,
                            c.drawn_at.blue);
        SteppedFrame step_frame(stepped_format);
        SteppedFrame drawn(drawn_format);
        SteppedFrame reference_frame(drawn_format);
        const size_t drawn_bytes = size_t{640} * 480 * drawn_format.bytes_per_pixel;
        for (int number = 1; number <= 60; ++number) {
            step_frame.draw(*stepped.world);
            reference_frame.draw(*reference.world);
            // Frames the second one leaves out, as an animation that keeps every third does.
            if (number > 30 && number % 3 != 0)
                continue;
            drawn.draw_without_step(*stepped.world);
            ASSERT_EQ(
                0, std::memcmp(drawn.target().pixels, reference_frame.target().pixels, drawn_bytes))
                << "frame " << number;
        }
    }
}

// Where particles share a pixel, the one the step plots last shows: the lowest slot, a black wall
// too, and never a slot that names another particle's.
TEST(SteppedFrame, ADrawingWithoutAStepKeepsTheStepsOrderOnSharedPixels) {
    TestWorld t;
    t.add(0, 0, fixed_threshold, {1, 1, 1}); // slot 0, soon naming slot 2's particle
    t.add(30, 10, fixed_threshold, {255, 0, 0});
    t.add(30, 10, fixed_threshold, {0, 255, 0});
    t.add(40, 10, fixed_threshold, {0, 0, 0}); // a wall over the blue below it
    t.add(40, 10, fixed_threshold, {0, 0, 255});
    t.add(50, 10, fixed_threshold, {255, 255, 0}); // yellow under green
    t.add(50, 10, fixed_threshold, {0, 255, 0});
    t.world->slots[0] = t.world->slots[2]; // skipped: plotted, green would win at (30, 10)
    for (const DepthCase& depth : depths) {
        SCOPED_TRACE(depth.name);
        PixelFormatInfo format;
        derive_pixel_format(format, depth.bits, depth.red, depth.green, depth.blue);
        SteppedFrame drawn(format);
        drawn.draw_without_step(*t.world);
        std::vector<uint8_t> stepped(size_t{640} * 480 * format.bytes_per_pixel, 0x77);
        const FrameTarget target{stepped.data(), static_cast<int32_t>(640 * format.bytes_per_pixel),
                                 640, 480};
        render_frame_into(*t.world, target, format);
        EXPECT_EQ(0, std::memcmp(drawn.target().pixels, stepped.data(), stepped.size()));
        const auto pixel = [&](int x) {
            return load_pixel(drawn.target().pixels + x * format.bytes_per_pixel +
                                  10 * target.pitch,
                              format.bytes_per_pixel);
        };
        EXPECT_EQ(pixel(30), encode_pixel(format, 255, 0, 0));
        EXPECT_EQ(pixel(40), 0u);
        EXPECT_EQ(pixel(50), encode_pixel(format, 255, 255, 0));
    }
}
