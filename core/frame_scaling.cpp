// Whole-number scaling of the frame; see frame_scaling.h.
#include "core/frame_scaling.h"

#include <algorithm>
#include <cstddef>

#include "core/world_geometry.h"

namespace {

// The largest whole multiple of the frame that fits the area; 0 when not even the frame does.
int whole_multiple_fitting(int area_width, int area_height) {
    // Integer division gives whole multiples only: an area of 1920x1080 gives min(3, 2) = 2.
    return std::min(area_width / static_cast<int>(world_width),
                    area_height / static_cast<int>(world_height));
}

} // namespace

FrameScale choose_frame_scale(int requested, int area_width, int area_height) {
    FrameScale scale;
    if (requested != auto_frame_scale) {
        // An explicit request ignores the area and is clamped to 1 to largest_frame_scale: 12
        // becomes 8 and -3 becomes 1.
        scale.multiple = std::clamp(requested, 1, largest_frame_scale);
        return scale;
    }
    const int multiple = whole_multiple_fitting(area_width, area_height);
    if (multiple >= 1) {
        // Large areas are capped: a fitting multiple of 10 still gives largest_frame_scale.
        scale.multiple = std::min(multiple, largest_frame_scale);
        return scale;
    }
    // An empty or negative area keeps the plain scale of 1, since no divisor could make the frame
    // fit.
    if (area_width <= 0 || area_height <= 0)
        return scale;
    // A multiple of 0 means the frame at divisor 1 does not fit, so the search starts at 2: an
    // area of 300x200 fails at 2 (320 > 300) and stops at 3 (214x160).
    scale.divisor = 2;
    while (scaled_length(world_width, scale) > area_width ||
           scaled_length(world_height, scale) > area_height)
        ++scale.divisor;
    return scale;
}

int scaled_length(int length, const FrameScale& scale) {
    // Rounds up so a last partial block still makes a pixel: 640 with divisor 3 gives (640 + 2) /
    // 3 = 214.
    return (length * scale.multiple + scale.divisor - 1) / scale.divisor;
}

void reduce_frame(const FrameTarget& source, const PixelFormatInfo& format, int divisor,
                  const FrameTarget& dest) {
    const uint32_t block = static_cast<uint32_t>(divisor);
    const uint32_t bytes = format.bytes_per_pixel;
    for (uint32_t y = 0; y < dest.height; ++y) {
        const uint32_t top = y * block;
        // The last row and column of blocks may be partial; the min keeps reads inside the source.
        const uint32_t bottom = std::min(top + block, source.height);
        for (uint32_t x = 0; x < dest.width; ++x) {
            const uint32_t left = x * block;
            const uint32_t right = std::min(left + block, source.width);
            uint32_t best = 0;
            // Starting below 0 lets even a black block pick its first pixel; the strict comparison
            // keeps the first of equally bright pixels.
            int best_brightness = -1;
            for (uint32_t sy = top; sy < bottom; ++sy) {
                const uint8_t* row = source.pixels + static_cast<std::ptrdiff_t>(sy) * source.pitch;
                for (uint32_t sx = left; sx < right; ++sx) {
                    const uint32_t value = load_pixel(row + sx * bytes, bytes);
                    // Black, the background, loses to every lit pixel; no need to decode it.
                    const RgbColour colour =
                        value == 0 ? RgbColour{0, 0, 0} : decode_pixel(format, value);
                    const int brightness = colour.red + colour.green + colour.blue;
                    if (brightness > best_brightness) {
                        best_brightness = brightness;
                        best = value;
                    }
                }
            }
            // The stored value is the source's raw pixel, so dest needs the same pixel format and
            // no re-encoding.
            store_pixel(dest.pixels + static_cast<std::ptrdiff_t>(y) * dest.pitch + x * bytes,
                        bytes, best);
        }
    }
}
