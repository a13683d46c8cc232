// The program's own world in its steady state, for the benchmarks: set up with the embedded
// picture and stepped to a given frame once, then copied afresh whenever a benchmark has gone
// through the frames it measures; and frame memory at each depth.
#pragma once

#include "core/frame.h"
#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

// The frames every benchmark of the step measures: the steady state after the stream has spread.
constexpr int first_steady_frame = 5000;
constexpr int last_steady_frame = 6000;

// A world with its own pools; copying one rebases the particle table onto the copy's pools.
struct OwnWorld {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools = std::make_unique<ParticlePools>();

    void copy_from(const OwnWorld& other) {
        *world = *other.world;
        *pools = *other.pools;
        const auto from = reinterpret_cast<uintptr_t>(other.pools.get());
        const auto to = reinterpret_cast<uintptr_t>(pools.get());
        for (int32_t i = 0; i < world->count; ++i)
            world->slots[i] = reinterpret_cast<Particle*>(
                to + (reinterpret_cast<uintptr_t>(other.world->slots[i]) - from));
    }
};

// The world after `frames` frames of the embedded picture, made once per count.
template <int Frames> const OwnWorld& world_at_frame() {
    static const OwnWorld saved = [] {
        OwnWorld w;
        setup_world(*w.world, *w.pools, embedded_picture());
        PixelFormatInfo format;
        derive_pixel_format(format, 32, 0xFF0000, 0x00FF00, 0x0000FF);
        std::vector<uint8_t> pixels(size_t{world_width} * world_height * 4);
        const FrameTarget target{pixels.data(), world_width * 4, world_width, world_height};
        for (int i = 0; i < Frames; ++i)
            render_frame_into(*w.world, target, format);
        return w;
    }();
    return saved;
}

// Frame memory of 640 x 480 pixels in one format, rows packed (pitch = width x bytes per pixel).
struct BenchFrame {
    PixelFormatInfo format;
    std::vector<uint8_t> pixels;
    FrameTarget target;

    BenchFrame(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
        derive_pixel_format(format, bits, red, green, blue);
        const auto pitch = static_cast<int32_t>(world_width * format.bytes_per_pixel);
        pixels.assign(static_cast<size_t>(pitch) * world_height, 0);
        target = {pixels.data(), pitch, world_width, world_height};
    }
};

// One depth's format as the benchmarks name it.
struct Depth {
    const char* name;
    uint32_t bits, red, green, blue;
};
// 8-bit palette, 16-bit 5-6-5, 24-bit and 32-bit 8-8-8.
inline constexpr Depth depths[] = {
    {"8bpp", 8, 0, 0, 0},
    {"16bpp", 16, 0xF800, 0x07E0, 0x001F},
    {"24bpp", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32bpp", 32, 0xFF0000, 0x00FF00, 0x0000FF},
};

// Times `draw(world)` once per benchmark iteration on a copy of the world after
// first_steady_frame; after last_steady_frame the copy goes back to it, outside the timed part.
template <class Draw> void time_steady_frames(benchmark::State& state, Draw&& draw) {
    const OwnWorld& start = world_at_frame<first_steady_frame>();
    OwnWorld bench;
    bench.copy_from(start);
    int next_frame = first_steady_frame;
    for (auto _ : state) {
        if (next_frame == last_steady_frame) {
            state.PauseTiming();
            bench.copy_from(start);
            next_frame = first_steady_frame;
            state.ResumeTiming();
        }
        draw(*bench.world);
        ++next_frame;
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = bench.world->count;
}
