// Clear-then-step frames into memory that a front end owns; see frame.h.
#include "core/frame.h"

#include "core/particle_step.h"
#include "core/world_geometry.h"

#include <cassert>
#include <cstring>

namespace {

// Zeroes width × bytes-per-pixel bytes of each row. When the pitch equals that length the rows are
// contiguous and one memset covers them all, e.g. 640 × 4 = 2560 at pitch 2560. Otherwise each row
// is cleared on its own and the bytes past each row are left as they were.
void clear_rows(const FrameTarget& target, uint32_t bytes_per_pixel) {
    const size_t row_bytes = static_cast<size_t>(target.width) * bytes_per_pixel;
    if (target.pitch == static_cast<int32_t>(row_bytes)) {
        std::memset(target.pixels, 0, row_bytes * target.height);
        return;
    }
    for (uint32_t y = 0; y < target.height; ++y)
        std::memset(target.pixels + static_cast<intptr_t>(y) * target.pitch, 0, row_bytes);
}

} // namespace

// Clearing first means the frame holds only what this step plots.
void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format) {
    clear_rows(target, format.bytes_per_pixel);
    step_world(world, target, format);
}

SteppedFrame::SteppedFrame(const PixelFormatInfo& format)
    : own_memory_(size_t{world_width} * world_height * format.bytes_per_pixel, 0), format_(format) {
    target_ = {own_memory_.data(), static_cast<int32_t>(world_width * format.bytes_per_pixel),
               world_width, world_height};
}

SteppedFrame::SteppedFrame(const FrameTarget& memory, const PixelFormatInfo& format)
    : target_(memory), format_(format) {
    // The caller's memory may be larger than the world. Width and height are narrowed to 640 × 480
    // so that clears and steps cover only the world's area at the caller's pitch.
    assert(memory.width >= world_width && memory.height >= world_height);
    target_.width = world_width;
    target_.height = world_height;
}

void SteppedFrame::draw(ParticleWorld& world) {
    render_frame_into(world, target_, format_);
    ++drawings_;
}

// The world is const here, so no particle moves. The drawing is counted like draw, so a ShownFrame
// sees it as new.
void SteppedFrame::draw_without_step(const ParticleWorld& world) {
    clear_rows(target_, format_.bytes_per_pixel);
    plot_world(world, target_, format_);
    ++drawings_;
}
