// Direction codes and the radial flow map that drifts particles away from the centre.
#pragma once

#include "core/particle_world.h"

#include <cstdint>

// Codes 0..7 run clockwise on the screen, starting at "down".
using Direction = uint8_t;
// One bit per direction: bit d is set when the neighbour in direction d is occupied.
using NeighbourMask = uint8_t;

constexpr int direction_count = 8;
constexpr int8_t direction_dx[direction_count] = {0, -1, -1, -1, 0, +1, +1, +1};
constexpr int8_t direction_dy[direction_count] = {+1, +1, 0, -1, -1, -1, 0, +1};

constexpr NeighbourMask neighbour_bit(Direction d) {
    return static_cast<NeighbourMask>(1u << d);
}
constexpr Direction clockwise(Direction d) {
    return static_cast<Direction>((d + 1) % 8);
}
constexpr Direction counter_clockwise(Direction d) {
    return static_cast<Direction>((d + 7) % 8);
}

// The code that points away from the centre at (x, y); (320, 240) itself gets 0.
Direction radial_direction(int x, int y);

// Writes a direction code into every cell of the flow map, removing any markers.
void build_flow_map(ParticleWorld& world);
