// Advances the world by one tick and plots every particle into a locked frame.
#pragma once

#include "core/pixel_encoding.h"
#include "core/particle_world.h"

// Visits every particle from the last slot down: colour pick-up, push, drift, turn, move or
// respawn, then plot. The target must describe writable frame memory for the whole call; pixels
// outside its width and height are not written. Every registered particle must stand inside the
// world, as add_particle and the step itself guarantee.
void step_world(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format);
