// The movement rule and the frame written the plain way: no lookup tables, no special pixel
// writers, one plot_particle per particle. The fast step is held against it by the tests and the
// fuzzer, and the benchmarks measure it as their baseline.
#pragma once

#include "core/particle_world.h"
#include "core/pixel_encoding.h"

// One tick of every particle, from the last slot down, plotting each as it goes.
void reference_step_world(ParticleWorld& world, const FrameTarget& target,
                          const PixelFormatInfo& format);

// Clears the target's width x height pixels row by row, then takes one reference step into it.
void reference_render_frame(ParticleWorld& world, const FrameTarget& target,
                            const PixelFormatInfo& format);
