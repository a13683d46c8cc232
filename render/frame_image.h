// Memory frames for the headless front ends, and their conversion to RGB images.
#pragma once

#include "core/picture.h"
#include "core/pixel_encoding.h"
#include "core/world_geometry.h"
#include "render/png_output.h"

#include <cstdint>
#include <vector>

// A frame owned by the caller, 640x480 unless it holds a scaled frame, rows packed at its width x
// bytes per pixel.
struct MemoryFrame {
    PixelFormatInfo format;
    std::vector<uint8_t> bytes;
    FrameTarget target;

    // Derives the format from a depth and masks exactly as a display would report them.
    MemoryFrame(uint32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                uint32_t width = world_width, uint32_t height = world_height);
};

// The colours that the frame's pixel values show.
RgbImage frame_to_image(const MemoryFrame& frame);

// The picture drawn plainly: black background, every record's points in its colour.
RgbImage picture_to_image(const Picture& picture);
