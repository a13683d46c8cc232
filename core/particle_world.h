// The whole mutable state of the simulation: the particle table, the occupancy and flow grids
// and the fixed random table, plus the two static pools that hold the particle records.
#pragma once

#include "core/world_geometry.h"

#include <cstdint>

constexpr int32_t particle_table_size = 65536;
constexpr int seed_pool_size = 18000;       // fixed particles, one per white picture point
constexpr int start_pixel_count = 4;        // the four pixels diagonally around the centre
constexpr int centre_group_size = 8000;     // moving particles per start pixel
constexpr uint8_t fixed_threshold = 255;    // a particle with this threshold never moves
constexpr uint8_t first_marker_value = 214; // flow values 214..255 are colour markers

// One particle record. The layout is part of the world's contract: slot, x, y, colour, threshold.
struct Particle {
    int32_t slot; // position in the particle table, written once at registration
    int16_t x;    // column, 0..639 once registered
    int16_t y;    // row, 0..479 once registered
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t threshold; // least crowd that pushes the particle; 255 marks a fixed particle
};
static_assert(sizeof(Particle) == 12, "Particle records are 12 bytes");

using ParticleTable = Particle* [particle_table_size];
using OccupancyGrid = uint16_t[world_cell_count];
using FlowMap = uint8_t[world_cell_count];
using RandomTable = uint8_t[256];

struct ParticleWorld {
    // Construction: count 0, both grids zero, the random table filled, cursor 0.
    ParticleWorld();

    ParticleTable slots;     // slots 0..count-1 are in use; the others are never read
    int32_t count;           // number of slots in use
    OccupancyGrid occupancy; // particles per cell, indexed by cell_index
    FlowMap flow;            // direction code 0..7 or colour marker 214..255 per cell
    RandomTable random_bytes;
    uint8_t random_cursor; // position of the next draw; wraps from 255 to 0
};

// The records behind the particle table. They start zero-filled and never move or get freed.
struct ParticlePools {
    Particle seed_pool[seed_pool_size];
    Particle centre_pool[start_pixel_count][centre_group_size];
};

// Fills a random table from the fixed linear congruential generator (state starts at 1).
void fill_random_table(RandomTable& table);

// Registers a particle at the wrapped position; does nothing when the table is full.
void add_particle(ParticleWorld& world, Particle& particle, int16_t x, int16_t y, uint8_t red,
                  uint8_t green, uint8_t blue, uint8_t threshold);

// Returns the next byte of the random table and advances the cursor, wrapping after 256 draws.
inline uint8_t draw_random_byte(ParticleWorld& world) {
    return world.random_bytes[world.random_cursor++];
}

// The program's one world and one set of pools, in static storage for the life of the process.
// Tests build their own instead.
ParticleWorld& the_world();
ParticlePools& the_pools();
