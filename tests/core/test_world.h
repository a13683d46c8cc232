// Fresh worlds, pools and a 32-bit memory frame for tests; each test builds its own.
#pragma once

#include "core/particle_step.h"
#include "core/particle_world.h"
#include "core/pixel_encoding.h"

#include "core/picture.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using StepFunction = void (*)(ParticleWorld&, const FrameTarget&, const PixelFormatInfo&);

struct TestWorld {
    // `step_with` is the step that step() takes: the program's, or the tests' reference.
    explicit TestWorld(StepFunction step_with = step_world) : step_function(step_with) {}

    StepFunction step_function;
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools = std::make_unique<ParticlePools>();
    std::vector<uint8_t> pixels = std::vector<uint8_t>(world_width * world_height * 4, 0);
    FrameTarget target{pixels.data(), world_width * 4, world_width, world_height};
    PixelFormatInfo format = [] {
        PixelFormatInfo f;
        derive_pixel_format(f, 32, 0xFF0000, 0x00FF00, 0x0000FF);
        return f;
    }();
    int next_record = 0;

    // Registers a particle from the seed pool (any number up to the pool's size).
    Particle& add(int16_t x, int16_t y, uint8_t threshold = 0, RgbColour colour = {9, 9, 9}) {
        Particle& p = pools->seed_pool[next_record++];
        add_particle(*world, p, x, y, colour.red, colour.green, colour.blue, threshold);
        return p;
    }
    Particle& add_fixed(int16_t x, int16_t y) { return add(x, y, fixed_threshold); }

    uint8_t& flow_at(int x, int y) { return world->flow[cell_index(x, y)]; }
    uint16_t occupancy_at(int x, int y) const { return world->occupancy[cell_index(x, y)]; }
    uint32_t pixel_at(int x, int y) const {
        return load_pixel(pixels.data() + y * target.pitch + x * 4, 4);
    }

    void step() { step_function(*world, target, format); }

    // Points the cursor at the first position whose next `count` (at most 4) bytes satisfy
    // `wanted`.
    void seek_random(int count, const std::function<bool(const uint8_t*)>& wanted) {
        for (int start = 0; start < 256; ++start) {
            uint8_t bytes[4];
            for (int i = 0; i < count; ++i)
                bytes[i] = world->random_bytes[(start + i) % 256];
            if (wanted(bytes)) {
                world->random_cursor = static_cast<uint8_t>(start);
                return;
            }
        }
        throw std::runtime_error("no such run of random bytes");
    }
};

constexpr bool is_odd(uint8_t b) {
    return (b & 1) != 0;
}
// Turn bytes: low bits 1 turn counter-clockwise, 3 clockwise, 0 and 2 keep the direction.
constexpr bool keeps_direction(uint8_t b) {
    return (b & 1) == 0;
}
