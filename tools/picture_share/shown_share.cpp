// Steps a world of its own and counts the marker cells the moving particles have stood on.
#include "tools/picture_share/shown_share.h"

#include "core/frame.h"
#include "core/particle_world.h"
#include "core/world_setup.h"

#include <cstddef>
#include <memory>
#include <vector>

ShownShare measure_shown_share(const Picture& picture, int frames) {
    auto world = std::make_unique<ParticleWorld>();
    auto pools = std::make_unique<ParticlePools>();
    setup_world(*world, *pools, picture);

    PixelFormatInfo format;
    // The pixel buffer is never read afterwards; it exists only because render_frame_into needs a
    // target.
    derive_pixel_format(format, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    std::vector<uint8_t> pixels(static_cast<size_t>(world_width) * world_height * 4);
    const FrameTarget target{pixels.data(), world_width * 4, world_width, world_height};

    std::vector<bool> stood(world_cell_count, false);
    auto note_positions = [&] {
        for (int32_t i = 0; i < world->count; ++i) {
            const Particle& p = *world->slots[i];
            // A particle whose threshold is fixed_threshold counts as a wall; every other particle
            // counts as moving.
            if (p.threshold != fixed_threshold)
                stood[cell_index(p.x, p.y)] = true;
        }
    };
    // Positions are noted before the first frame, so the set-up positions count and frames = 0
    // still gives a share.
    note_positions();
    for (int frame = 0; frame < frames; ++frame) {
        render_frame_into(*world, target, format);
        note_positions();
    }

    ShownShare share;
    for (int32_t i = 0; i < world->count; ++i)
        share.wall_cells += world->slots[i]->threshold == fixed_threshold;
    for (int cell = 0; cell < world_cell_count; ++cell) {
        // Marker cells are read from the flow values after the last frame.
        if (world->flow[cell] >= first_marker_value) {
            ++share.marker_cells;
            share.visited_marker_cells += stood[cell];
        }
    }
    return share;
}
