// The still of the running animation that the preview shows.
#include "tools/art/preview_still.h"

#include "core/frame.h"
#include "core/pixel_encoding.h"
#include "core/world_setup.h"

#include <algorithm>

RgbPixels render_animation_frame(long frames) {
    PixelFormatInfo format;
    // Red in the top mask byte and blue in the bottom one; the read-back below takes bytes 2, 1
    // and 0 as red, green and blue, so the masks and that copy must change together.
    derive_pixel_format(format, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    // Rows are packed with no padding, so the pitch is exactly four bytes per pixel; with zero
    // frames nothing is rendered and the returned image stays all black.
    std::vector<uint8_t> bytes(static_cast<size_t>(world_width) * world_height * 4, 0);
    FrameTarget target;
    target.pixels = bytes.data();
    target.pitch = world_width * 4;
    target.width = world_width;
    target.height = world_height;

    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), embedded_picture());
    for (long i = 0; i < frames; ++i)
        render_frame_into(world, target, format);

    RgbPixels frame(world_width, world_height);
    for (int y = 0; y < world_height; ++y) {
        for (int x = 0; x < world_width; ++x) {
            const uint8_t* p = bytes.data() + static_cast<size_t>(y) * target.pitch + x * 4;
            frame.at(x, y) = {p[2], p[1], p[0]}; // 8-8-8 stored low byte first: blue, green, red
        }
    }
    return frame;
}

RgbPixels shrink_frame(const RgbPixels& frame, int factor) {
    RgbPixels small(frame.width / factor, frame.height / factor);
    // Blocks with few lit pixels divide by this floor instead: with factor 4 it is 4, so one lit
    // pixel of red 200 gives 50, while six lit pixels are averaged over six. The max keeps factor
    // 1, where 1/4 is 0, from dividing by zero.
    const int full_brightness_count = std::max(1, factor * factor / 4);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            int sum[3] = {0, 0, 0};
            int lit = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const RgbColour c = frame.at(x * factor + dx, y * factor + dy);
                    // Pure black counts as unlit and stays out of both the sum and the count.
                    if (c.red == 0 && c.green == 0 && c.blue == 0)
                        continue;
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                    ++lit;
                }
            }
            const int divisor = std::max(lit, full_brightness_count);
            small.at(x, y) = {static_cast<uint8_t>(sum[0] / divisor),
                              static_cast<uint8_t>(sum[1] / divisor),
                              static_cast<uint8_t>(sum[2] / divisor)};
        }
    }
    return small;
}
