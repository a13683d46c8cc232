// The page's animation: stepping, canvas pixel order and scaling; see page_animation.h.
#include "web/page_animation.h"

#include "core/particle_step.h"
#include "core/picture.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t frame_pixels = world_width * world_height;
constexpr uint32_t opaque_black = 0xFF000000u; // bytes 0, 0, 0, 255

// Little-endian 0x00RRGGBB becomes 0xFFBBGGRR: bytes red, green, blue, 255.
inline uint32_t canvas_pixel(uint32_t frame_pixel) {
    return opaque_black | ((frame_pixel & 0xFFu) << 16) | (frame_pixel & 0xFF00u) |
           ((frame_pixel >> 16) & 0xFFu);
}

FrameTarget whole_frame(std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
    return {reinterpret_cast<uint8_t*>(pixels.data()), static_cast<int32_t>(width * 4), width,
            height};
}

// Sets the multiple x multiple square of frame pixel `index` in an image `multiple` times the
// frame's size.
void fill_square(std::vector<uint32_t>& image, uint32_t index, uint32_t multiple, uint32_t value) {
    const uint32_t width = world_width * multiple;
    uint32_t* row = image.data() + size_t{index / world_width} * multiple * width +
                    size_t{index % world_width} * multiple;
    for (uint32_t y = 0; y < multiple; ++y, row += width)
        for (uint32_t x = 0; x < multiple; ++x)
            row[x] = value;
}

} // namespace

void to_canvas_order(const uint8_t* source, uint8_t* dest, uint32_t pixel_count) {
    for (uint32_t i = 0; i < pixel_count; ++i) {
        uint32_t value;
        std::memcpy(&value, source + 4 * i, 4);
        value = canvas_pixel(value);
        std::memcpy(dest + 4 * i, &value, 4);
    }
}

PageAnimation::PageAnimation(ParticleWorld& world, ParticlePools& pools)
    : world_(world), frame_(frame_pixels, 0), canvas_frame_(frame_pixels, opaque_black) {
    setup_world(world_, pools, embedded_picture());
    derive_pixel_format(frame_format_, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    derive_pixel_format(canvas_format_, 32, 0x0000FF, 0x00FF00, 0xFF0000);
    lit_pixels_.reserve(particle_table_size);
}

void PageAnimation::advance(int count) {
    assert(count >= 1);
    // A frame nobody sees plots nowhere: no pixel format, no memory.
    const FrameTarget nowhere{};
    const PixelFormatInfo no_pixels{};
    for (int i = 1; i < count; ++i)
        step_world(world_, nowhere, no_pixels);
    step_world(world_, whole_frame(frame_, world_width, world_height), frame_format_);
    frame_number_ += count;
    draw_canvas_image();
}

void PageAnimation::fit(int requested_scale, int area_width, int area_height) {
    scale_ = choose_frame_scale(requested_scale, area_width, area_height);
    scaled_width_ = static_cast<uint32_t>(scaled_length(world_width, scale_));
    scaled_height_ = static_cast<uint32_t>(scaled_length(world_height, scale_));
    scaled_.clear();
    if (scale_.multiple > 1 || scale_.divisor > 1)
        scaled_.resize(size_t{scaled_width_} * scaled_height_);
    scaled_.shrink_to_fit();
    const FrameTarget source = whole_frame(canvas_frame_, world_width, world_height);
    const FrameTarget dest = whole_frame(scaled_, scaled_width_, scaled_height_);
    if (scale_.multiple > 1)
        enlarge_frame(source, 4, scale_.multiple, dest);
    else if (scale_.divisor > 1)
        reduce_frame(source, canvas_format_, scale_.divisor, dest);
}

CanvasImage PageAnimation::image() const {
    const uint32_t* pixels = scaled_.empty() ? canvas_frame_.data() : scaled_.data();
    return {reinterpret_cast<const uint8_t*>(pixels), scaled_width_, scaled_height_, scale_};
}

void PageAnimation::draw_canvas_image() {
    const auto multiple = static_cast<uint32_t>(scale_.multiple);
    const bool enlarged = multiple > 1;
    for (const uint32_t index : lit_pixels_) {
        canvas_frame_[index] = opaque_black;
        if (enlarged)
            fill_square(scaled_, index, multiple, opaque_black);
    }
    lit_pixels_.clear();
    // Every particle was just plotted where it stands, the last one on a pixel winning as in a
    // cleared frame; a black one leaves its pixel black. Walls are always black.
    for (int32_t slot = 0; slot < world_.count; ++slot) {
        const Particle& particle = *world_.slots[slot];
        if (particle.threshold == fixed_threshold)
            continue;
        const uint32_t index =
            static_cast<uint32_t>(particle.y) * world_width + static_cast<uint32_t>(particle.x);
        const uint32_t colour = frame_[index] & 0xFFFFFFu;
        if (colour == 0)
            continue;
        const uint32_t pixel = canvas_pixel(colour);
        canvas_frame_[index] = pixel;
        if (enlarged)
            fill_square(scaled_, index, multiple, pixel);
        lit_pixels_.push_back(index);
    }
    if (scale_.divisor > 1)
        reduce_frame(whole_frame(canvas_frame_, world_width, world_height), canvas_format_,
                     scale_.divisor, whole_frame(scaled_, scaled_width_, scaled_height_));
}
