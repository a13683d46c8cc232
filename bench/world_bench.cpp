// Benchmarks of the step alone and of whole frames (clear + step) at each depth, on the program's
// own set-up population after the stream has spread out.
#include "core/frame.h"
#include "core/particle_step.h"
#include "core/pixel_encoding.h"
#include "core/world_setup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int warm_up_frames = 1000;

struct BenchWorld {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<ParticlePools> pools = std::make_unique<ParticlePools>();
    PixelFormatInfo format;
    std::vector<uint8_t> pixels;
    FrameTarget target;

    BenchWorld(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
        derive_pixel_format(format, bits, red, green, blue);
        const auto pitch = static_cast<int32_t>(640 * format.bytes_per_pixel);
        pixels.assign(static_cast<size_t>(pitch) * 480, 0);
        target = {pixels.data(), pitch, 640, 480};
        setup_world(*world, *pools, embedded_picture());
        for (int i = 0; i < warm_up_frames; ++i)
            render_frame_into(*world, target, format);
    }
};

void step_only(benchmark::State& state) {
    BenchWorld bench(32, 0xFF0000, 0xFF00, 0xFF);
    for (auto _ : state) {
        step_world(*bench.world, bench.target, bench.format);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = bench.world->count;
}
BENCHMARK(step_only)->Name("step_world/32bpp")->Unit(benchmark::kMicrosecond);

void whole_frame(benchmark::State& state, uint32_t bits, uint32_t red, uint32_t green,
                 uint32_t blue) {
    BenchWorld bench(bits, red, green, blue);
    for (auto _ : state) {
        render_frame_into(*bench.world, bench.target, bench.format);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = bench.world->count;
}
BENCHMARK_CAPTURE(whole_frame, 8bpp, 8, 0, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 16bpp, 16, 0xF800, 0x07E0, 0x001F)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 24bpp, 24, 0xFF0000, 0xFF00, 0xFF)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frame, 32bpp, 32, 0xFF0000, 0xFF00, 0xFF)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
