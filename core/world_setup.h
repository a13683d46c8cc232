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

// Sets up a world as construction left it. A second call would add on top of the first.
void setup_world(ParticleWorld& world, ParticlePools& pools, const Picture& picture);
