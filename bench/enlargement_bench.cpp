// What a front end's frame costs at 1x, 2x and 4x through the core's frame pipeline, frames 5,001
// to 6,000 of the program's own world at 32 bits: the drawing (SteppedFrame: the frame cleared,
// then the step) and, enlarged, the shown image brought up to date (ShownFrame::update: the
// squares of the pixels that changed). The 1x figure is the drawing
// alone, as the savers show a 1x frame from its own memory; the difference is the enlargement.
#include "bench/steady_world.h"
#include "core/shown_frame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void enlarged_frame(benchmark::State& state, int multiple) {
    PixelFormatInfo format;
    derive_pixel_format(format, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    SteppedFrame frame(format);
    ShownFrame shown;
    shown.fit(multiple, world_width * multiple, world_height * multiple);
    std::vector<uint32_t> image(size_t(shown.image_width()) * size_t(shown.image_height()));
    const FrameTarget image_target{
        reinterpret_cast<uint8_t*>(image.data()), shown.image_width() * 4,
        static_cast<uint32_t>(shown.image_width()), static_cast<uint32_t>(shown.image_height())};
    time_steady_frames(state, [&](ParticleWorld& world) {
        frame.draw(world);
        if (multiple > 1)
            shown.update(frame, image_target);
    });
}

BENCHMARK_CAPTURE(enlarged_frame, 1x, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(enlarged_frame, 2x, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(enlarged_frame, 4x, 4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
