// Turns a picture into the starting state: flow directions, fixed walls, colour markers and the
// 32000 moving particles on the four start pixels.
#pragma once

#include "core/particle_world.h"
#include "core/picture.h"

struct StartPixel {
    int16_t x;
    int16_t y;
    RgbColour colour;
};

// Start pixels in the order each batch places them; respawns reuse them and their colours.
constexpr StartPixel start_pixels[start_pixel_count] = {
    {319, 239, {0, 255, 255}},
    {321, 239, {255, 255, 255}},
    {319, 241, {255, 255, 255}},
    {321, 241, {0, 255, 255}},
};

// The start pixel that a move into a border cell sends a particle to instead, with that pixel's
// start colour: column 0, column 639, row 0 and row 479 are tested in that order, so a corner
// counts as its column. Column 0 leads to (321, 241), column 639 to (319, 241), row 0 to
// (321, 239) and row 479 to (319, 239).
constexpr const StartPixel& respawn_pixel(int x, int y) {
    return x == 0                 ? start_pixels[3]
           : x == world_width - 1 ? start_pixels[2]
           : y == 0               ? start_pixels[1]
                                  : start_pixels[0];
}

// Puts a particle on a start pixel, in that pixel's start colour; its count in the occupancy grid
// is the caller's to keep.
inline void place_on_start_pixel(Particle& p, const StartPixel& start) {
    p.x = start.x;
    p.y = start.y;
    p.red = start.colour.red;
    p.green = start.colour.green;
    p.blue = start.colour.blue;
}

// Sets up a world as construction left it. A second call would add on top of the first.
void setup_world(ParticleWorld& world, ParticlePools& pools, const Picture& picture);
