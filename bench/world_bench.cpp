// Frames of the program's own population in its steady state, frames 5,001 to 6,000, at each
// depth: the program's step beside the plain reference step, each alone (step/) and as a whole
// frame with its clear (whole_frame/), and the memory floor of the whole frame
// (whole_frame/*_floor: each cache line the frame touches, touched once, after the clear). Run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving so that they alternate on a
// busy machine.
#include "bench/frame_lines.h"
#include "bench/steady_world.h"
#include "core/frame.h"
#include "core/particle_step.h"
#include "core/reference_step.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using FrameFunction = void (*)(ParticleWorld&, const FrameTarget&, const PixelFormatInfo&);

// One iteration is one frame of the steady state at the depth.
void frames(benchmark::State& state, FrameFunction render, const Depth& depth) {
    BenchFrame frame(depth.bits, depth.red, depth.green, depth.blue);
    time_steady_frames(state,
                       [&](ParticleWorld& world) { render(world, frame.target, frame.format); });
}

// The recorded lines of the same frames, touched in the same order of frames.
void memory_floor(benchmark::State& state, size_t depth) {
    // Recorded on first use, before any timing.
    static FrameLines lines(world_at_frame<first_steady_frame>(),
                            last_steady_frame - first_steady_frame);
    size_t frame = 0;
    uint64_t loaded = 0;
    for (auto _ : state) {
        loaded += lines.touch(frame, depth);
        frame = (frame + 1) % lines.frame_count();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(loaded);
    size_t line_total = 0;
    for (size_t f = 0; f < lines.frame_count(); ++f)
        line_total += lines.line_count(f, depth);
    state.counters["lines"] =
        static_cast<double>(line_total) / static_cast<double>(lines.frame_count());
}

void register_benchmarks() {
    for (size_t d = 0; d < std::size(depths); ++d) {
        const Depth& depth = depths[d];
        const std::string name = depth.name;
        benchmark::RegisterBenchmark(("step/" + name + "_reference").c_str(), frames,
                                     reference_step_world, depth);
        benchmark::RegisterBenchmark(("step/" + name + "_fast").c_str(), frames, step_world, depth);
        benchmark::RegisterBenchmark(("whole_frame/" + name + "_reference").c_str(), frames,
                                     reference_render_frame, depth);
        benchmark::RegisterBenchmark(("whole_frame/" + name + "_fast").c_str(), frames,
                                     render_frame_into, depth);
        benchmark::RegisterBenchmark(("whole_frame/" + name + "_floor").c_str(), memory_floor, d);
    }
}

} // namespace

int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
