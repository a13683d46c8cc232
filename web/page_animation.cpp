// The page's animation: stepping, canvas pixel order and scaling; see page_animation.h.
#include "web/page_animation.h"

#include "core/frame.h"
#include "core/particle_step.h"
#include "core/picture.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t frame_pitch = world_width * 4;
constexpr uint32_t frame_pixels = world_width * world_height;

FrameTarget whole_frame(std::vector<uint8_t>& bytes) {
    return {bytes.data(), static_cast<int32_t>(frame_pitch), world_width, world_height};
}

} // namespace

void to_canvas_order(const uint8_t* source, uint8_t* dest, uint32_t pixel_count) {
    for (uint32_t i = 0; i < pixel_count; ++i) {
        uint32_t value;
        std::memcpy(&value, source + 4 * i, 4);
        // Little-endian 0x00RRGGBB becomes 0xFFBBGGRR: bytes red, green, blue, 255.
        const uint32_t canvas =
            0xFF000000u | ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
        std::memcpy(dest + 4 * i, &canvas, 4);
    }
}

PageAnimation::PageAnimation(ParticleWorld& world, ParticlePools& pools)
    : world_(world), frame_(frame_pitch * world_height, 0),
      canvas_frame_(frame_pitch * world_height, 0) {
    setup_world(world_, pools, embedded_picture());
    derive_pixel_format(frame_format_, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    derive_pixel_format(canvas_format_, 32, 0x0000FF, 0x00FF00, 0xFF0000);
    to_canvas_order(frame_.data(), canvas_frame_.data(), frame_pixels);
}

void PageAnimation::advance(int count) {
    assert(count >= 1);
    // A frame nobody sees plots nowhere: no pixel format, no memory.
    const FrameTarget nowhere{};
    const PixelFormatInfo no_pixels{};
    for (int i = 1; i < count; ++i)
        step_world(world_, nowhere, no_pixels);
    render_frame_into(world_, whole_frame(frame_), frame_format_);
    frame_number_ += count;
    draw_canvas_image();
}

void PageAnimation::fit(int requested_scale, int area_width, int area_height) {
    scale_ = choose_frame_scale(requested_scale, area_width, area_height);
    scaled_width_ = static_cast<uint32_t>(scaled_length(world_width, scale_));
    scaled_height_ = static_cast<uint32_t>(scaled_length(world_height, scale_));
    if (scale_.multiple == 1 && scale_.divisor == 1)
        scaled_.clear();
    else
        scaled_.assign(size_t{scaled_width_} * scaled_height_ * 4, 0);
    scaled_.shrink_to_fit();
    draw_canvas_image();
}

CanvasImage PageAnimation::image() const {
    const uint8_t* pixels = scaled_.empty() ? canvas_frame_.data() : scaled_.data();
    return {pixels, scaled_width_, scaled_height_, scale_};
}

void PageAnimation::draw_canvas_image() {
    to_canvas_order(frame_.data(), canvas_frame_.data(), frame_pixels);
    if (scaled_.empty())
        return;
    const FrameTarget dest{scaled_.data(), static_cast<int32_t>(scaled_width_ * 4), scaled_width_,
                           scaled_height_};
    if (scale_.multiple > 1)
        enlarge_frame(whole_frame(canvas_frame_), 4, scale_.multiple, dest);
    else
        reduce_frame(whole_frame(canvas_frame_), canvas_format_, scale_.divisor, dest);
}
