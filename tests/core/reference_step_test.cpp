// The program's step against the plain reference step: whole frames of the program's own picture
// in every pixel format, and the step's pixel writers against plot_particle in formats that the
// pinned frame hashes never reach.
#include "core/reference_step.h"

#include "core/frame.h"
#include "core/particle_step.h"
#include "core/world_setup.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct FormatCase {
    const char* name;
    uint32_t bits, red, green, blue;
};
// Ordinary formats, red and blue swapped, masks of other widths than 8 and an empty mask.
const FormatCase formats[] = {
    {"8-bit palette", 8, 0, 0, 0},
    {"16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F},
    {"16-bit 5-5-5", 16, 0x7C00, 0x03E0, 0x001F},
    {"16-bit 4-4-4 with blue high", 16, 0x000F, 0x00F0, 0x0F00},
    {"24-bit RGB", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"32-bit XRGB", 32, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32-bit XBGR", 32, 0x0000FF, 0x00FF00, 0xFF0000},
    {"32-bit 10-10-10", 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {"32-bit 10-10-10 at the top", 32, 0xFFC00000, 0x003FF000, 0x00000FFC},
    {"32-bit without green", 32, 0xFF0000, 0, 0x0000FF},
};

PixelFormatInfo format_of(const FormatCase& c) {
    PixelFormatInfo format;
    derive_pixel_format(format, c.bits, c.red, c.green, c.blue);
    return format;
}

// Memory for a target of any size and pitch, filled with a byte that neither step writes
// outside the pixels it plots.
struct GuardedFrame {
    static constexpr uint8_t guard = 0x5A;
    std::vector<uint8_t> bytes;
    FrameTarget target;

    GuardedFrame(const PixelFormatInfo& format, uint32_t width, uint32_t height, int32_t padding) {
        const auto pitch = static_cast<int32_t>(width * format.bytes_per_pixel) + padding;
        bytes.assign(static_cast<size_t>(pitch) * height, guard);
        target = {bytes.data(), pitch, width, height};
    }
};

void expect_same_worlds(const ParticleWorld& program, const ParticleWorld& reference,
                        const char* when) {
    ASSERT_EQ(program.count, reference.count) << when;
    EXPECT_EQ(program.random_cursor, reference.random_cursor) << when;
    EXPECT_EQ(std::memcmp(program.occupancy, reference.occupancy, sizeof program.occupancy), 0)
        << when;
    for (int32_t i = 0; i < program.count; ++i) {
        const Particle& a = *program.slots[i];
        const Particle& b = *reference.slots[i];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.red == b.red && a.green == b.green &&
                    a.blue == b.blue)
            << when << ", slot " << i << ": (" << a.x << ", " << a.y << ") against (" << b.x << ", "
            << b.y << ")";
    }
}

} // namespace

TEST(ReferenceStep, GivesTheProgramsFramesOfItsOwnPicture) {
    // Two worlds side by side; each frame goes to a different format, so that every format sees
    // the stream at many stages.
    TestWorld program;
    TestWorld reference;
    setup_world(*program.world, *program.pools, embedded_picture());
    setup_world(*reference.world, *reference.pools, embedded_picture());
    constexpr int frames = 1200;
    for (int frame = 1; frame <= frames; ++frame) {
        const FormatCase& f = formats[frame % std::size(formats)];
        const PixelFormatInfo format = format_of(f);
        GuardedFrame a(format, world_width, world_height, frame % 3 == 0 ? 24 : 0);
        GuardedFrame b(format, world_width, world_height, frame % 3 == 0 ? 24 : 0);
        render_frame_into(*program.world, a.target, format);
        reference_render_frame(*reference.world, b.target, format);
        const std::string when = "frame " + std::to_string(frame) + ", " + f.name;
        ASSERT_TRUE(a.bytes == b.bytes) << when;
        expect_same_worlds(*program.world, *reference.world, when.c_str());
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

TEST(ReferenceStep, StepWritesThePixelsThatPlotParticleWrites) {
    // Fixed particles in every value of every channel, on the four corners and edges, and two on
    // one cell (the later slot is plotted first, so the earlier one's colour must win).
    struct TargetCase {
        const char* name;
        uint32_t width, height;
        int32_t padding;
    };
    const TargetCase targets[] = {
        {"the world's size", 640, 480, 0},
        {"a pitch wider than the row", 640, 480, 20},
        {"smaller than the world", 320, 240, 4},
        {"larger than the world", 700, 500, 0},
    };
    for (const FormatCase& f : formats) {
        for (const TargetCase& size : targets) {
            const PixelFormatInfo format = format_of(f);
            TestWorld program;
            TestWorld reference(reference_step_world);
            for (TestWorld* t : {&program, &reference}) {
                for (int value = 0; value < 256; ++value) {
                    const auto v = static_cast<uint8_t>(value);
                    t->add(static_cast<int16_t>(value * 2 + 1), static_cast<int16_t>(value + 3),
                           fixed_threshold,
                           {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 37)});
                }
                const int16_t edges[][2] = {{0, 0},   {639, 0}, {0, 479}, {639, 479}, {320, 0},
                                            {0, 240}, {639, 7}, {5, 479}, {600, 470}, {600, 470}};
                uint8_t shade = 10;
                for (const auto& xy : edges) {
                    t->add(xy[0], xy[1], fixed_threshold,
                           {shade, 200, static_cast<uint8_t>(~shade)});
                    shade = static_cast<uint8_t>(shade + 40);
                }
            }
            GuardedFrame a(format, size.width, size.height, size.padding);
            GuardedFrame b(format, size.width, size.height, size.padding);
            step_world(*program.world, a.target, format);
            reference_step_world(*reference.world, b.target, format);
            EXPECT_TRUE(a.bytes == b.bytes) << f.name << ", " << size.name;
            size_t written = 0;
            for (uint8_t byte : b.bytes)
                written += byte != GuardedFrame::guard;
            EXPECT_GT(written, 100u) << f.name << ", " << size.name;
        }
    }
}
