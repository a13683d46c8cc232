// Whole-number scaling of the frame; see frame_scaling.h.
#include "core/frame_scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/world_geometry.h"

namespace {

// Copies one pixel value `multiple` times side by side.
template <uint32_t BytesPerPixel>
void widen_row(const uint8_t* source, uint32_t source_pixels, int multiple, uint8_t* dest,
               uint32_t dest_pixels) {
    uint32_t written = 0;
    for (uint32_t x = 0; x < source_pixels && written < dest_pixels; ++x) {
        const uint8_t* pixel = source + x * BytesPerPixel;
        const uint32_t copies =
            std::min<uint32_t>(static_cast<uint32_t>(multiple), dest_pixels - written);
        for (uint32_t i = 0; i < copies; ++i, ++written)
            std::memcpy(dest + written * BytesPerPixel, pixel, BytesPerPixel);
    }
}

void widen_row(const uint8_t* source, uint32_t source_pixels, uint32_t bytes_per_pixel,
               int multiple, uint8_t* dest, uint32_t dest_pixels) {
    switch (bytes_per_pixel) {
    case 1:
        widen_row<1>(source, source_pixels, multiple, dest, dest_pixels);
        break;
    case 2:
        widen_row<2>(source, source_pixels, multiple, dest, dest_pixels);
        break;
    case 3:
        widen_row<3>(source, source_pixels, multiple, dest, dest_pixels);
        break;
    case 4:
        widen_row<4>(source, source_pixels, multiple, dest, dest_pixels);
        break;
    default:
        break;
    }
}

// The largest whole multiple of the frame that fits the area; 0 when not even the frame does.
int whole_multiple_fitting(int area_width, int area_height) {
    return std::min(area_width / static_cast<int>(world_width),
                    area_height / static_cast<int>(world_height));
}

} // namespace

FrameScale choose_frame_scale(int requested, int area_width, int area_height) {
    FrameScale scale;
    if (requested != auto_frame_scale) {
        scale.multiple = std::clamp(requested, 1, largest_frame_scale);
        return scale;
    }
    const int multiple = whole_multiple_fitting(area_width, area_height);
    if (multiple >= 1) {
        scale.multiple = std::min(multiple, largest_frame_scale);
        return scale;
    }
    if (area_width <= 0 || area_height <= 0)
        return scale;
    scale.divisor = 2;
    while (scaled_length(world_width, scale) > area_width ||
           scaled_length(world_height, scale) > area_height)
        ++scale.divisor;
    return scale;
}

int scaled_length(int length, const FrameScale& scale) {
    return (length * scale.multiple + scale.divisor - 1) / scale.divisor;
}

void enlarge_frame(const FrameTarget& source, uint32_t bytes_per_pixel, int multiple,
                   const FrameTarget& dest) {
    const size_t row_bytes = size_t{dest.width} * bytes_per_pixel;
    for (uint32_t y = 0; y < dest.height; y += static_cast<uint32_t>(multiple)) {
        uint8_t* first = dest.pixels + static_cast<std::ptrdiff_t>(y) * dest.pitch;
        widen_row(source.pixels + static_cast<std::ptrdiff_t>(y / multiple) * source.pitch,
                  source.width, bytes_per_pixel, multiple, first, dest.width);
        const uint32_t rows = std::min<uint32_t>(static_cast<uint32_t>(multiple), dest.height - y);
        for (uint32_t i = 1; i < rows; ++i)
            std::memcpy(first + static_cast<std::ptrdiff_t>(i) * dest.pitch, first, row_bytes);
    }
}

void reduce_frame(const FrameTarget& source, const PixelFormatInfo& format, int divisor,
                  const FrameTarget& dest) {
    const uint32_t block = static_cast<uint32_t>(divisor);
    const uint32_t bytes = format.bytes_per_pixel;
    for (uint32_t y = 0; y < dest.height; ++y) {
        const uint32_t top = y * block;
        const uint32_t bottom = std::min(top + block, source.height);
        for (uint32_t x = 0; x < dest.width; ++x) {
            const uint32_t left = x * block;
            const uint32_t right = std::min(left + block, source.width);
            uint32_t best = 0;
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
            store_pixel(dest.pixels + static_cast<std::ptrdiff_t>(y) * dest.pitch + x * bytes,
                        bytes, best);
        }
    }
}
