// The frame as shown in an area; see shown_frame.h.
//
// Sections: whole image | changed squares | ShownFrame
#include "core/shown_frame.h"

#include "core/world_geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Pixel values low byte first, as the pixel encoding stores them; the width is a constant, so
// these compile to single loads and stores.
template <uint32_t BytesPerPixel> uint32_t load(const uint8_t* address) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < BytesPerPixel; ++i)
        value |= uint32_t{address[i]} << (8 * i);
    return value;
}

template <uint32_t BytesPerPixel> void store(uint8_t* address, uint32_t value) {
    for (uint32_t i = 0; i < BytesPerPixel; ++i)
        address[i] = static_cast<uint8_t>(value >> (8 * i));
}

const uint8_t* frame_pixel(const FrameTarget& frame, uint32_t x, uint32_t y, uint32_t bytes) {
    return frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch + size_t{x} * bytes;
}

// ---- whole image -------------------------------------------------------------------------------

// Image pixel (x, y) is scaled-frame pixel (source_x + x, source_y + y), that is frame pixel
// ((source_x + x) / k, (source_y + y) / k). Each image row that starts a band of k rows is built
// from the frame; the rest of the band copies it.
template <uint32_t BytesPerPixel>
void enlarge_whole(const FrameTarget& frame, const FrameLayout& layout, const FrameTarget& image,
                   uint32_t set_bits) {
    const auto k = static_cast<uint32_t>(layout.scale.multiple);
    const auto source_x = static_cast<uint32_t>(layout.source_x);
    const auto source_y = static_cast<uint32_t>(layout.source_y);
    const size_t row_bytes = size_t{image.width} * BytesPerPixel;
    const uint8_t* band_row = nullptr;
    uint32_t band = UINT32_MAX;
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitch;
        const uint32_t frame_y = (source_y + y) / k;
        if (frame_y == band) {
            std::memcpy(row, band_row, row_bytes);
            continue;
        }
        band = frame_y;
        band_row = row;
        for (uint32_t x = 0; x < image.width;) {
            const uint32_t frame_x = (source_x + x) / k;
            const uint32_t value =
                load<BytesPerPixel>(frame_pixel(frame, frame_x, frame_y, BytesPerPixel)) | set_bits;
            const uint32_t run_end = std::min((frame_x + 1) * k - source_x, image.width);
            for (; x < run_end; ++x)
                store<BytesPerPixel>(row + size_t{x} * BytesPerPixel, value);
        }
    }
}

// ---- changed squares ---------------------------------------------------------------------------

// Writes the square of frame pixel `index` (y * 640 + x) with its value now, cut to the image.
template <uint32_t BytesPerPixel>
void write_square(const FrameTarget& frame, const FrameLayout& layout, const FrameTarget& image,
                  uint32_t index, uint32_t set_bits) {
    const int k = layout.scale.multiple;
    const uint32_t frame_x = index % world_width;
    const uint32_t frame_y = index / world_width;
    const int left = std::max(static_cast<int>(frame_x) * k - layout.source_x, 0);
    const int top = std::max(static_cast<int>(frame_y) * k - layout.source_y, 0);
    const int right = std::min(static_cast<int>(frame_x + 1) * k - layout.source_x,
                               static_cast<int>(image.width));
    const int bottom = std::min(static_cast<int>(frame_y + 1) * k - layout.source_y,
                                static_cast<int>(image.height));
    if (left >= right || top >= bottom)
        return;
    const uint32_t value =
        load<BytesPerPixel>(frame_pixel(frame, frame_x, frame_y, BytesPerPixel)) | set_bits;
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitch;
        for (int x = left; x < right; ++x)
            store<BytesPerPixel>(row + static_cast<size_t>(x) * BytesPerPixel, value);
    }
}

// A pixel the drawing before lit is black now or lit again; one it lights is lit: rewriting both
// with their values now leaves every square as the whole image would be.
template <uint32_t BytesPerPixel>
void enlarge_changes(const SteppedFrame& frame, const FrameLayout& layout, const FrameTarget& image,
                     uint32_t set_bits) {
    for (const uint32_t index : frame.lit_before())
        write_square<BytesPerPixel>(frame.target(), layout, image, index, set_bits);
    for (const uint32_t index : frame.lit())
        write_square<BytesPerPixel>(frame.target(), layout, image, index, set_bits);
}

template <uint32_t BytesPerPixel>
void enlarge(const SteppedFrame& frame, const FrameLayout& layout, const FrameTarget& image,
             uint32_t set_bits, bool changes_only) {
    if (changes_only)
        enlarge_changes<BytesPerPixel>(frame, layout, image, set_bits);
    else
        enlarge_whole<BytesPerPixel>(frame.target(), layout, image, set_bits);
}

void set_bits_everywhere(const FrameTarget& image, uint32_t bytes_per_pixel, uint32_t set_bits) {
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitch;
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t* pixel = row + size_t{x} * bytes_per_pixel;
            store_pixel(pixel, bytes_per_pixel, load_pixel(pixel, bytes_per_pixel) | set_bits);
        }
    }
}

} // namespace

// ---- ShownFrame --------------------------------------------------------------------------------

void ShownFrame::fit(int requested_scale, int area_width, int area_height) {
    layout_ = lay_out_frame(requested_scale, area_width, area_height);
    forget_image();
}

void ShownFrame::update(const SteppedFrame& frame, const FrameTarget& image, uint32_t set_bits) {
    const uint32_t bytes = frame.format().bytes_per_pixel;
    if (frame.drawings() == 0 || bytes < 1 || bytes > 4)
        return;
    FrameTarget shown = image;
    shown.width = std::min<uint32_t>(image.width, static_cast<uint32_t>(image_width()));
    shown.height = std::min<uint32_t>(image.height, static_cast<uint32_t>(image_height()));
    if (shows_drawing_ == frame.drawings())
        return; // already up to date
    if (layout_.scale.divisor > 1) {
        // Only an area smaller than the frame reduces it, so the whole frame shows, and a reduced
        // image is small enough to redo every time.
        reduce_frame(frame.target(), frame.format(), layout_.scale.divisor, shown);
        if (set_bits != 0)
            set_bits_everywhere(shown, bytes, set_bits);
    } else {
        const bool changes_only =
            shows_drawing_ != 0 && !frame.cleared_whole() && shows_drawing_ + 1 == frame.drawings();
        switch (bytes) {
        case 1:
            enlarge<1>(frame, layout_, shown, set_bits, changes_only);
            break;
        case 2:
            enlarge<2>(frame, layout_, shown, set_bits, changes_only);
            break;
        case 3:
            enlarge<3>(frame, layout_, shown, set_bits, changes_only);
            break;
        default:
            enlarge<4>(frame, layout_, shown, set_bits, changes_only);
            break;
        }
    }
    shows_drawing_ = frame.drawings();
}
