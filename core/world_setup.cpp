// Builds the starting state of the world from a picture.
#include "core/world_setup.h"

#include "core/flow_map.h"

namespace {

// A record matches only when all three channels are equal; any other field of the record plays no
// part.
bool same_colour(const PictureRecord& record, const RgbColour& colour) {
    return record.red == colour.red && record.green == colour.green && record.blue == colour.blue;
}

// The first record of the given colour, or null.
const PictureRecord* find_record(const Picture& picture, const RgbColour& colour) {
    // The search runs in record order, so if two records share a colour, only the earlier one is
    // ever used.
    for (int i = 0; i < picture.record_count; ++i) {
        if (same_colour(picture.records[i], colour))
            return &picture.records[i];
    }
    return nullptr;
}

void add_fixed_particles(ParticleWorld& world, ParticlePools& pools, const Picture& picture) {
    const PictureRecord* white = find_record(picture, {255, 255, 255});
    if (white == nullptr || white->points == nullptr)
        return;
    const int point_count = white->point_count;
    // A white record too large for the pool yields no walls at all rather than a cut-off set.
    if (point_count == 0 || point_count >= seed_pool_size)
        return;
    for (int k = 0; k < point_count; ++k) {
        const PicturePoint& point = white->points[k];
        // Wall point k takes seed pool slot k, with colour 0, 0, 0 and fixed_threshold. Its
        // coordinates go in as the picture gives them, unwrapped.
        add_particle(world, pools.seed_pool[k], point.x, point.y, 0, 0, 0, fixed_threshold);
    }
}

void stamp_colour_markers(ParticleWorld& world, const Picture& picture) {
    // Palette entries are stamped in order, so where two marker colours share a cell, the later
    // entry's marker stays.
    for (int entry = 0; entry < marker_palette_size; ++entry) {
        const PictureRecord* record = find_record(picture, marker_palette[entry]);
        if (record == nullptr || record->points == nullptr)
            continue;
        for (int k = 0; k < record->point_count; ++k) {
            const PicturePoint& point = record->points[k];
            // Picture coordinates are folded onto the grid first; for example, x = -1 becomes 639
            // and y = 480 becomes 0.
            world.flow[cell_index(wrap_x(point.x), wrap_y(point.y))] = marker_for_entry(entry);
        }
    }
}

void add_moving_particles(ParticleWorld& world, ParticlePools& pools) {
    // Particles are added interleaved: one on each of the four start pixels for k = 0, then again
    // for k = 1. Pool row g serves start pixel g.
    for (int k = 0; k < centre_group_size; ++k) {
        for (int g = 0; g < start_pixel_count; ++g) {
            const StartPixel& start = start_pixels[g];
            add_particle(world, pools.centre_pool[g][k], start.x, start.y, start.colour.red,
                         start.colour.green, start.colour.blue, 0);
        }
    }
}

} // namespace

void setup_world(ParticleWorld& world, ParticlePools& pools, const Picture& picture) {
    // The flow map comes first, so the markers stamped afterwards replace its directions in their
    // cells.
    build_flow_map(world);
    add_fixed_particles(world, pools, picture);
    stamp_colour_markers(world, picture);
    add_moving_particles(world, pools);
}
