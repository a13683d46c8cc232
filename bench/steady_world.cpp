// The steady-state world of the frame benchmarks, made once per process.
#include "bench/steady_world.h"

#include "core/frame.h"
#include "core/picture.h"
#include "core/world_setup.h"

// Copies both structures whole, then moves each of the first count slot pointers onto this
// object's pools at the same byte offset it had in the source pools. For example, a slot 48 bytes
// past other.pools ends up 48 bytes past pools, so the copy never points into the source.
void OwnWorld::copy_from(const OwnWorld& other) {
    *world = *other.world;
    *pools = *other.pools;
    const auto from = reinterpret_cast<uintptr_t>(other.pools.get());
    const auto to = reinterpret_cast<uintptr_t>(pools.get());
    for (int32_t i = 0; i < world->count; ++i)
        world->slots[i] = reinterpret_cast<Particle*>(
            to + (reinterpret_cast<uintptr_t>(other.world->slots[i]) - from));
}

BenchFrame::BenchFrame(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue) {
    derive_pixel_format(format, bits, red, green, blue);
    // Rows are packed with no gap, e.g. 640 × 3 = 1920 bytes at 24 bits.
    const auto pitch = static_cast<int32_t>(world_width * format.bytes_per_pixel);
    pixels.assign(static_cast<size_t>(pitch) * world_height, 0);
    target = {pixels.data(), pitch, world_width, world_height};
}

const Depth depths[4] = {
    {"8bpp", 8, 0, 0, 0},
    {"16bpp", 16, 0xF800, 0x07E0, 0x001F},
    {"24bpp", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"32bpp", 32, 0xFF0000, 0x00FF00, 0x0000FF},
};

// The pixel format does not change the world, so one world serves every depth.
const OwnWorld& world_at_first_frame() {
    // Built on the first call only, at 32 bits; the frame memory is thrown away and only the
    // stepped world is kept.
    static const OwnWorld saved = [] {
        OwnWorld w;
        setup_world(*w.world, *w.pools, embedded_picture());
        BenchFrame frame(32, 0xFF0000, 0x00FF00, 0x0000FF);
        for (int i = 0; i < first_frame; ++i)
            render_frame_into(*w.world, frame.target, frame.format);
        return w;
    }();
    return saved;
}
