// Clear-then-step frame into memory that the caller owns.
#include "core/frame.h"

#include "core/particle_step.h"

#include <cstring>

void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format) {
    const size_t row_bytes = static_cast<size_t>(target.width) * format.bytes_per_pixel;
    if (target.pitch == static_cast<int32_t>(row_bytes)) {
        std::memset(target.pixels, 0, row_bytes * target.height);
    } else {
        for (uint32_t y = 0; y < target.height; ++y)
            std::memset(target.pixels + static_cast<intptr_t>(y) * target.pitch, 0, row_bytes);
    }
    step_world(world, target, format);
}
