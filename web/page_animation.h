// The animation as the page shows it: the world stepped into a 640x480 frame, turned into the
// canvas's pixel order and scaled to the canvas by whole numbers.
#pragma once

#include "core/frame_scaling.h"
#include "core/particle_world.h"
#include "core/pixel_encoding.h"

#include <cstdint>
#include <vector>

// Pixels as a canvas takes them: bytes red, green, blue, alpha (always 255), rows at a pitch of
// width * 4 bytes.
struct CanvasImage {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    FrameScale scale;
};

class PageAnimation {
  public:
    // Sets `world` up from the embedded picture; `world` and `pools` must be as construction
    // left them and outlive the animation. Frame 0 (before the first step) is black.
    PageAnimation(ParticleWorld& world, ParticlePools& pools);

    // Steps `count` frames (1 or more) and draws the last into the canvas image. The frames in
    // between are stepped without drawing: a display slower than the animation shows fewer of
    // its frames, never a slower animation.
    void advance(int count);

    // Frames stepped since set-up.
    double frame_number() const { return frame_number_; }

    // Sizes the canvas image for an area of `area_width` x `area_height` device pixels at the
    // requested scale (1 to largest_frame_scale, or auto_frame_scale: the largest that fits,
    // reduced when the area is smaller than the frame) and draws the current frame into it.
    void fit(int requested_scale, int area_width, int area_height);

    // The current frame at the fitted scale; valid until the next fit().
    CanvasImage image() const;

  private:
    void draw_canvas_image();

    ParticleWorld& world_;
    double frame_number_ = 0;
    PixelFormatInfo frame_format_; // 32 bits: masks 0xFF0000, 0x00FF00, 0x0000FF
    // What the step plots into, never cleared: only the pixels under particles are read, and the
    // step has just plotted each of them.
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> canvas_frame_; // the frame in canvas order, 640 x 480
    PixelFormatInfo canvas_format_;      // the canvas order as masks, for the reduction
    FrameScale scale_;
    std::vector<uint32_t> scaled_; // the scaled canvas image, when the scale is not 1
    uint32_t scaled_width_ = world_width;
    uint32_t scaled_height_ = world_height;
    // The frame pixels lit in the canvas image: everything else there is black, so a new frame
    // blacks out these and lights its own instead of rewriting the whole image.
    std::vector<uint32_t> lit_pixels_;
};

// Copies `pixel_count` 32-bit pixels with masks 0xFF0000, 0x00FF00, 0x0000FF (bytes blue,
// green, red, unused) into canvas order (bytes red, green, blue, 255). Both are stored low byte
// first, as on every little-endian host (WebAssembly is one).
void to_canvas_order(const uint8_t* source, uint8_t* dest, uint32_t pixel_count);
