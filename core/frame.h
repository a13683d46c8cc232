// One frame of the animation into memory, shared by every front end that owns its frame buffer.
#pragma once

#include "core/pixel_encoding.h"
#include "core/particle_world.h"

// Clears the target's width x height pixels to 0 (black in every format), then steps the world
// into it. Bytes between the end of a row and the next row's start are left alone.
void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format);
