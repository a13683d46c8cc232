// Clear-then-step frames into memory that a front end owns; see frame.h.
#include "core/frame.h"

#include "core/particle_step.h"
#include "core/world_geometry.h"

#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t frame_pixels = world_width * world_height;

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

void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format) {
    clear_rows(target, format.bytes_per_pixel);
    step_world(world, target, format);
}

SteppedFrame::SteppedFrame(const PixelFormatInfo& format)
    : own_memory_(size_t{frame_pixels} * format.bytes_per_pixel, 0), format_(format),
      listed_(frame_pixels / 64, 0) {
    target_ = {own_memory_.data(), static_cast<int32_t>(world_width * format.bytes_per_pixel),
               world_width, world_height};
}

SteppedFrame::SteppedFrame(const FrameTarget& memory, const PixelFormatInfo& format)
    : target_(memory), format_(format), listed_(frame_pixels / 64, 0) {
    assert(memory.width >= world_width && memory.height >= world_height);
    target_.width = world_width;
    target_.height = world_height;
}

void SteppedFrame::draw(ParticleWorld& world) {
    clear();
    step_world(world, target_, format_);
    current_ ^= 1;
    note_lit(world);
    ++drawings_;
}

void SteppedFrame::draw_without_step(const ParticleWorld& world) {
    clear();
    // The step's last line plots each particle it visits (those whose slot names them) where it
    // ends, in its colour then, and visits from the last slot down.
    for (int32_t i = world.count - 1; i >= 0; --i) {
        const Particle& p = *world.slots[i];
        if (p.slot == i)
            plot_particle(target_, format_, p.x, p.y, p.red, p.green, p.blue);
    }
    current_ ^= 1;
    note_lit(world);
    ++drawings_;
}

void SteppedFrame::clear() {
    cleared_whole_ = drawings_ == 0;
    if (cleared_whole_)
        clear_whole();
    else
        clear_lit();
}

void SteppedFrame::clear_whole() {
    clear_rows(target_, format_.bytes_per_pixel);
}

// Everything but the last drawing's lit pixels is already black.
void SteppedFrame::clear_lit() {
    const uint32_t bytes = format_.bytes_per_pixel;
    for (const uint32_t index : lit_[current_]) {
        uint8_t* pixel = target_.pixels +
                         static_cast<intptr_t>(index / world_width) * target_.pitch +
                         static_cast<intptr_t>(index % world_width) * bytes;
        std::memset(pixel, 0, bytes);
    }
}

void SteppedFrame::note_lit(const ParticleWorld& world) {
    std::vector<uint32_t>& lit = lit_[current_];
    lit.clear();
    for (int32_t i = 0; i < world.count; ++i) {
        const Particle& p = *world.slots[i];
        // A black particle (every wall) leaves its pixel as the clear left it.
        if (p.slot != i || (p.red | p.green | p.blue) == 0)
            continue;
        const uint32_t index =
            static_cast<uint32_t>(p.y) * world_width + static_cast<uint32_t>(p.x);
        uint64_t& word = listed_[index / 64];
        const uint64_t bit = uint64_t{1} << (index % 64);
        if ((word & bit) != 0)
            continue;
        word |= bit;
        lit.push_back(index);
    }
    for (const uint32_t index : lit)
        listed_[index / 64] = 0;
}
