// The program's own world in its steady state, for the benchmarks: set up with the embedded
// picture and stepped to a given frame once, then copied afresh whenever a benchmark has gone
// through the frames it measures.
#pragma once

#include "core/frame.h"
#include "core/particle_world.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <cstdint>
#include <memory>
#include <vector>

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
