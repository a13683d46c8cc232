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

// The first offset from `from` on, before `end`, where the two rows differ; `end` when none.
// Eight bytes at a time: most of a frame is black in both.
size_t next_difference(const uint8_t* a, const uint8_t* b, size_t from, size_t end) {
    for (; from + 8 <= end; from += 8) {
        uint64_t left = 0;
        uint64_t right = 0;
        std::memcpy(&left, a + from, 8);
        std::memcpy(&right, b + from, 8);
        if (left != right)
            break;
    }
    while (from < end && a[from] == b[from])
        ++from;
    return from;
}

// The pixel size as a constant, so that finding and copying a pixel need no loops over bytes.
template <uint32_t BytesPerPixel>
void enlarge_changes(const FrameTarget& source, const FrameTarget& previous, int multiple,
                     const FrameTarget& dest) {
    const uint32_t k = static_cast<uint32_t>(multiple);
    const uint32_t width = std::min(source.width, (dest.width + k - 1) / k);
    const uint32_t height = std::min(source.height, (dest.height + k - 1) / k);
    const size_t row_bytes = size_t{width} * BytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* now = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pitch;
        const uint8_t* before = previous.pixels + static_cast<std::ptrdiff_t>(y) * previous.pitch;
        const uint32_t rows = std::min(k, dest.height - y * k);
        uint8_t* dest_row = dest.pixels + static_cast<std::ptrdiff_t>(y * k) * dest.pitch;
        for (size_t offset = next_difference(now, before, 0, row_bytes); offset < row_bytes;
             offset = next_difference(now, before, offset, row_bytes)) {
            const uint32_t x = static_cast<uint32_t>(offset / BytesPerPixel);
            const uint8_t* pixel = now + size_t{x} * BytesPerPixel;
            const uint32_t columns = std::min(k, dest.width - x * k);
            uint8_t* square = dest_row + size_t{x} * k * BytesPerPixel;
            for (uint32_t row = 0; row < rows; ++row, square += dest.pitch)
                for (uint32_t column = 0; column < columns; ++column)
                    std::memcpy(square + column * BytesPerPixel, pixel, BytesPerPixel);
            offset = size_t{x + 1} * BytesPerPixel;
        }
    }
}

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

void enlarge_changes(const FrameTarget& source, const FrameTarget& previous,
                     uint32_t bytes_per_pixel, int multiple, const FrameTarget& dest) {
    switch (bytes_per_pixel) {
    case 1:
        enlarge_changes<1>(source, previous, multiple, dest);
        break;
    case 2:
        enlarge_changes<2>(source, previous, multiple, dest);
        break;
    case 3:
        enlarge_changes<3>(source, previous, multiple, dest);
        break;
    case 4:
        enlarge_changes<4>(source, previous, multiple, dest);
        break;
    default:
        break;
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
