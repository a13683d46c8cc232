// The page's animation: stepping and the canvas image; see page_animation.h.
#include "web/page_animation.h"

#include "core/particle_step.h"
#include "core/picture.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

namespace {

// Bytes 0, 0, 0, 255 on a little-endian host, as WebAssembly is: the canvas's alpha byte is the
// pixel value's top byte, which the frame's format leaves 0.
constexpr uint32_t opaque_alpha = 0xFF000000u;

PixelFormatInfo canvas_order() {
    PixelFormatInfo format;
    derive_pixel_format(format, 32, 0x0000FF, 0x00FF00, 0xFF0000);
    return format;
}

} // namespace

PageAnimation::PageAnimation() {
    start_over();
    fit(1, world_width, world_height, Enlargement::in_image);
}

void PageAnimation::show_picture(OwnedPicture picture) {
    chosen_ = std::move(picture);
    start_over();
}

void PageAnimation::show_embedded_picture() {
    chosen_.reset();
    start_over();
}

void PageAnimation::start_over() {
    world_ = std::make_unique<ParticleWorld>();
    pools_ = std::make_unique<ParticlePools>(); // value-initialised: zero-filled records
    setup_world(*world_, *pools_, chosen_ ? chosen_->view() : embedded_picture());
    frame_number_ = 0;
    frame_ = std::make_unique<SteppedFrame>(canvas_order());
    // Frame 0 has no drawing for the shown frame to copy: the image is made black here.
    std::fill(canvas_.begin(), canvas_.end(), opaque_alpha);
    shown_.forget_image();
}

void PageAnimation::advance(int count) {
    assert(count >= 1);
    // A frame nobody sees plots nowhere: no pixel format, no memory.
    const FrameTarget nowhere{};
    const PixelFormatInfo no_pixels{};
    for (int i = 1; i < count; ++i)
        step_world(*world_, nowhere, no_pixels);
    frame_->draw(*world_);
    frame_number_ += count;
    shown_.update(*frame_, image_target(), opaque_alpha);
}

void PageAnimation::fit(int requested_scale, int area_width, int area_height,
                        Enlargement enlargement) {
    shown_.fit(requested_scale, area_width, area_height, enlargement);
    canvas_.assign(static_cast<std::size_t>(shown_.image_width()) *
                       static_cast<std::size_t>(shown_.image_height()),
                   opaque_alpha);
    canvas_.shrink_to_fit();
    shown_.update(*frame_, image_target(), opaque_alpha);
}

FrameTarget PageAnimation::image_target() {
    const auto width = static_cast<uint32_t>(shown_.image_width());
    return {reinterpret_cast<uint8_t*>(canvas_.data()), static_cast<int32_t>(width * 4), width,
            static_cast<uint32_t>(shown_.image_height())};
}

CanvasImage PageAnimation::image() const {
    return {reinterpret_cast<const uint8_t*>(canvas_.data()),
            static_cast<uint32_t>(shown_.image_width()),
            static_cast<uint32_t>(shown_.image_height()),
            shown_.layout(),
            shown_.image_x(),
            shown_.image_y(),
            shown_.viewer_multiple()};
}
