// The renderer's frames at the outputs' depth and the GIF's; see rendered_frames.h.
#include "render/rendered_frames.h"

#include "core/world_geometry.h"

ScaledFrame::ScaledFrame(uint32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask,
                         uint32_t blue_mask, int scale)
    : memory_(bits_per_pixel, red_mask, green_mask, blue_mask) {
    if (scale == 1)
        return;
    stepped_.emplace(memory_.target, memory_.format);
    const auto width = static_cast<uint32_t>(world_width * scale);
    const auto height = static_cast<uint32_t>(world_height * scale);
    enlarged_.emplace(bits_per_pixel, red_mask, green_mask, blue_mask, width, height);
    shown_.fit(scale, static_cast<int>(width), static_cast<int>(height));
}

void ScaledFrame::step(ParticleWorld& world) {
    if (stepped_)
        stepped_->draw(world);
    else
        render_frame_into(world, memory_.target, memory_.format);
}

void ScaledFrame::draw_without_step(const ParticleWorld& world) {
    if (!stepped_)
        stepped_.emplace(memory_.target, memory_.format);
    stepped_->draw_without_step(world);
}

const MemoryFrame& ScaledFrame::output() {
    if (!enlarged_)
        return memory_;
    shown_.update(*stepped_, enlarged_->target);
    return *enlarged_;
}

RenderedFrames::RenderedFrames(const RenderOptions& options)
    : frame_(options.bits_per_pixel, options.red_mask, options.green_mask, options.blue_mask,
             options.scale) {
    // At 8 bits the one frame serves the GIF too: the 3-3-2 palette takes no masks.
    if (!options.gif_path.empty() && options.bits_per_pixel != 8)
        gif_frame_.emplace(8, 0, 0, 0, options.scale);
}

void RenderedFrames::step(ParticleWorld& world) {
    frame_.step(world);
    ++steps_;
}

const MemoryFrame& RenderedFrames::gif_output(const ParticleWorld& world) {
    if (!gif_frame_)
        return frame_.output();
    // Drawn once per step, and only for the steps that the GIF keeps.
    if (gif_drawn_at_ != steps_) {
        gif_frame_->draw_without_step(world);
        gif_drawn_at_ = steps_;
    }
    return gif_frame_->output();
}
