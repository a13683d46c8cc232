// Advances the world by one tick and plots every particle into a locked frame. The rule itself,
// written plainly, is reference_step_world in core/reference_step.h: read that first.
#pragma once

#include "core/particle_world.h"
#include "core/pixel_encoding.h"

// Does what reference_step_world does, leaving the same frame and the same world, only faster:
// every particle from the last slot down takes its colour pick-up, push, drift, turn, move or
// respawn, then plot. The target must describe writable frame memory for the whole call; pixels
// outside its width and height are not written. Every registered particle must stand inside the
// world, as add_particle and the step itself guarantee.
void step_world(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format);

// Line 12 of the step alone: plots every particle where it stands, in its colour, in the step's
// order (from the last slot down, so the particle plotted last on a pixel wins), into `target`
// as step_world would. After a step, plotting the world into cleared memory of another format
// gives the frame that step would have drawn in that format.
void plot_world(const ParticleWorld& world, const FrameTarget& target,
                const PixelFormatInfo& format);
