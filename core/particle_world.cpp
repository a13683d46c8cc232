// World construction, particle registration and the program's single world instance.
#include "core/particle_world.h"

#include <cstring>

void fill_random_table(RandomTable& table) {
    uint32_t state = 1;
    for (uint8_t& entry : table) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform;
        // from state 1 the first state is 2745024.
        state = state * 214013u + 2531011u;
        // The cast keeps only the low 8 bits of the 15-bit value: 2745024 >> 16 is 41, so entry 0
        // is 41.
        entry = static_cast<uint8_t>((state >> 16) & 0x7FFF);
    }
}

ParticleWorld::ParticleWorld() : count(0), random_cursor(0) {
    std::memset(occupancy, 0, sizeof occupancy);
    std::memset(flow, 0, sizeof flow);
    fill_random_table(random_bytes);
}

void add_particle(ParticleWorld& world, Particle& particle, int16_t x, int16_t y, uint8_t red,
                  uint8_t green, uint8_t blue, uint8_t threshold) {
    // A full table leaves the particle's fields untouched.
    if (world.count >= particle_table_size)
        return;
    world.slots[world.count] = &particle;
    particle.slot = world.count;
    // Wrapping first keeps the cell_index below within the grids.
    particle.x = wrap_x(x);
    particle.y = wrap_y(y);
    particle.red = red;
    particle.green = green;
    particle.blue = blue;
    particle.threshold = threshold;
    // Counts the particle at its wrapped cell.
    ++world.occupancy[cell_index(particle.x, particle.y)];
    ++world.count;
}

namespace {
ParticleWorld program_world;
ParticlePools program_pools;
} // namespace

ParticleWorld& the_world() {
    return program_world;
}
ParticlePools& the_pools() {
    return program_pools;
}
