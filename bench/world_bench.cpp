// Whole frames (clear and step) of the program's own population in its steady state, frames
// 5,000 to 6,000, at each depth: the plain reference step beside the program's step, so that one
// run compares them. Run with --benchmark_repetitions and --benchmark_enable_random_interleaving
// so that the two alternate on a busy machine.
#include "core/frame.h"
#include "core/pixel_encoding.h"
#include "core/reference_step.h"
#include "core/world_setup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int first_frame = 5000;
constexpr int last_frame = 6000;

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

struct Frame {
    PixelFormatInfo format;
    std::vector<uint8_t> pixels;
    FrameTarget target;

    Frame(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
        derive_pixel_format(format, bits, red, green, blue);
        const auto pitch = static_cast<int32_t>(world_width * format.bytes_per_pixel);
        pixels.assign(static_cast<size_t>(pitch) * world_height, 0);
        target = {pixels.data(), pitch, world_width, world_height};
    }
};

// The world after `first_frame` frames, made once; the pixel format does not change the world.
const OwnWorld& world_at_first_frame() {
    static const OwnWorld saved = [] {
        OwnWorld w;
        setup_world(*w.world, *w.pools, embedded_picture());
        Frame frame(32, 0xFF0000, 0x00FF00, 0x0000FF);
        for (int i = 0; i < first_frame; ++i)
            render_frame_into(*w.world, frame.target, frame.format);
        return w;
    }();
    return saved;
}

using FrameFunction = void (*)(ParticleWorld&, const FrameTarget&, const PixelFormatInfo&);

// One iteration is one frame; after frame `last_frame` the world goes back to `first_frame`
// outside the timed part.
void whole_frame(benchmark::State& state, FrameFunction render, uint32_t bits, uint32_t red,
                 uint32_t green, uint32_t blue) {
    const OwnWorld& start = world_at_first_frame();
    OwnWorld bench;
    bench.copy_from(start);
    Frame frame(bits, red, green, blue);
    int next_frame = first_frame;
    for (auto _ : state) {
        if (next_frame == last_frame) {
            state.PauseTiming();
            bench.copy_from(start);
            next_frame = first_frame;
            state.ResumeTiming();
        }
        render(*bench.world, frame.target, frame.format);
        ++next_frame;
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = bench.world->count;
}

BENCHMARK_CAPTURE(whole_frame, 8bpp_reference, reference_render_frame, 8, 0, 0, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 8bpp_fast, render_frame_into, 8, 0, 0, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 16bpp_reference, reference_render_frame, 16, 0xF800, 0x07E0, 0x001F)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 16bpp_fast, render_frame_into, 16, 0xF800, 0x07E0, 0x001F)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 24bpp_reference, reference_render_frame, 24, 0xFF0000, 0x00FF00,
                  0x0000FF)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 24bpp_fast, render_frame_into, 24, 0xFF0000, 0x00FF00, 0x0000FF)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 32bpp_reference, reference_render_frame, 32, 0xFF0000, 0x00FF00,
                  0x0000FF)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 32bpp_fast, render_frame_into, 32, 0xFF0000, 0x00FF00, 0x0000FF)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
