// The program's own world in its steady state, frames 5,000 to 6,000, and frame memory at each
// depth: what every frame benchmark starts from.
#pragma once

#include "core/particle_world.h"
#include "core/pixel_encoding.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int first_frame = 5000; // frames are counted from set-up; frame 1 is the first step
constexpr int last_frame = 6000;

// A world with its own pools; copying one rebases the particle table onto the copy's pools.
struct OwnWorld {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools = std::make_unique<ParticlePools>();

    // Makes this world the same as `other`, its table pointing at this world's own records.
    void copy_from(const OwnWorld& other);
};

// Frame memory of 640 x 480 pixels in one format, rows packed (pitch = width x bytes per pixel).
struct BenchFrame {
    PixelFormatInfo format;
    std::vector<uint8_t> pixels;
    FrameTarget target;

    BenchFrame(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue);
};

// One depth's format as the benchmarks name it.
struct Depth {
    const char* name;
    uint32_t bits, red, green, blue;
};
// 8-bit palette, 16-bit 5-6-5, 24-bit and 32-bit 8-8-8.
extern const Depth depths[4];

// The world after `first_frame` frames from set-up with the embedded picture, made on first use.
const OwnWorld& world_at_first_frame();
