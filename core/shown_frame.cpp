// The frame as shown in an area; see shown_frame.h.
//
// Sections: pixels | whole image | changed squares | ShownFrame
#include "core/shown_frame.h"

#include "core/world_geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// ---- pixels ------------------------------------------------------------------------------------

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

// The frame pixels under the image and the copy of their values as the image shows them.
struct ShownCopy {
    uint32_t left, top, columns, rows; // in frame pixels
    uint8_t* bytes;                    // rows of columns x bytes per pixel

    uint8_t* row(uint32_t y, uint32_t bytes_per_pixel) const {
        return bytes + size_t{y} * columns * bytes_per_pixel;
    }
};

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

void copy_shown_pixels(const FrameTarget& frame, uint32_t bytes_per_pixel, const ShownCopy& copy) {
    for (uint32_t y = 0; y < copy.rows; ++y)
        std::memcpy(copy.row(y, bytes_per_pixel),
                    frame_pixel(frame, copy.left, copy.top + y, bytes_per_pixel),
                    size_t{copy.columns} * bytes_per_pixel);
}

// ---- changed squares ---------------------------------------------------------------------------

// The first offset from `from` on, before `end`, where the two rows differ; `end` when none.
// Sixteen bytes at a time while they match: most of a frame is black in both.
size_t next_difference(const uint8_t* a, const uint8_t* b, size_t from, size_t end) {
    const auto eight_bytes = [](const uint8_t* address) {
        uint64_t value = 0;
        std::memcpy(&value, address, 8);
        return value;
    };
    for (; from + 16 <= end; from += 16)
        if (((eight_bytes(a + from) ^ eight_bytes(b + from)) |
             (eight_bytes(a + from + 8) ^ eight_bytes(b + from + 8))) != 0)
            break;
    if (from + 8 <= end && eight_bytes(a + from) == eight_bytes(b + from))
        from += 8;
    while (from < end && a[from] == b[from])
        ++from;
    return from;
}

// The image rows that show one frame row's squares, cut to the image, and the bytes of a pixel
// with the image's set bits: what every square of that row needs.
template <uint32_t BytesPerPixel> struct SquareRow {
    uint8_t* first_row; // the image row at `top`
    int rows;           // bottom - top
    int32_t pitch;

    // Fills columns [left, right) of the rows with the pixel's bytes.
    void fill(int left, int right, const uint8_t* pixel) const {
        uint8_t* row = first_row + static_cast<size_t>(left) * BytesPerPixel;
        const int columns = right - left;
        for (int y = 0; y < rows; ++y, row += pitch)
            for (int x = 0; x < columns; ++x)
                std::memcpy(row + static_cast<size_t>(x) * BytesPerPixel, pixel, BytesPerPixel);
    }
};

// Compares the frame with the copy of what the image shows, row by row, and writes the squares
// of the pixels that differ, taking their new values into the copy. A frame of single particles
// on black changes in few places, so this writes far less than the whole image, and reads the
// two frames in order, as the processor likes best.
template <uint32_t BytesPerPixel>
void enlarge_changes(const FrameTarget& frame, const FrameLayout& layout, const FrameTarget& image,
                     uint32_t set_bits, const ShownCopy& copy) {
    const int k = layout.scale.multiple;
    const auto image_width = static_cast<int>(image.width);
    const auto image_height = static_cast<int>(image.height);
    uint8_t set[BytesPerPixel];
    store<BytesPerPixel>(set, set_bits);
    const size_t row_bytes = size_t{copy.columns} * BytesPerPixel;
    for (uint32_t y = 0; y < copy.rows; ++y) {
        const auto frame_y = static_cast<int>(copy.top + y);
        const int top = std::max(frame_y * k - layout.source_y, 0);
        const int bottom = std::min((frame_y + 1) * k - layout.source_y, image_height);
        const SquareRow<BytesPerPixel> squares{image.pixels +
                                                   static_cast<std::ptrdiff_t>(top) * image.pitch,
                                               bottom - top, image.pitch};
        const uint8_t* now = frame_pixel(frame, copy.left, copy.top + y, BytesPerPixel);
        uint8_t* shown = copy.row(y, BytesPerPixel);
        for (size_t offset = next_difference(now, shown, 0, row_bytes); offset < row_bytes;
             offset = next_difference(now, shown, offset, row_bytes)) {
            const size_t pixel = offset / BytesPerPixel * BytesPerPixel;
            std::memcpy(shown + pixel, now + pixel, BytesPerPixel);
            uint8_t value[BytesPerPixel];
            std::memcpy(value, now + pixel, BytesPerPixel);
            if (set_bits != 0)
                for (uint32_t i = 0; i < BytesPerPixel; ++i)
                    value[i] |= set[i];
            const int frame_x = static_cast<int>(copy.left + pixel / BytesPerPixel);
            squares.fill(std::max(frame_x * k - layout.source_x, 0),
                         std::min((frame_x + 1) * k - layout.source_x, image_width), value);
            offset = pixel + BytesPerPixel;
        }
    }
}

template <uint32_t BytesPerPixel>
void enlarge(const FrameTarget& frame, const FrameLayout& layout, const FrameTarget& image,
             uint32_t set_bits, bool changes_only, const ShownCopy& copy) {
    if (changes_only) {
        enlarge_changes<BytesPerPixel>(frame, layout, image, set_bits, copy);
        return;
    }
    enlarge_whole<BytesPerPixel>(frame, layout, image, set_bits);
    copy_shown_pixels(frame, BytesPerPixel, copy);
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

void ShownFrame::fit(int requested_scale, int area_width, int area_height,
                     Enlargement enlargement) {
    layout_ = lay_out_frame(requested_scale, area_width, area_height);
    forget_image();
    shown_copy_.clear();
    shown_copy_.shrink_to_fit();
    image_layout_ = layout_;
    image_x_ = layout_.shown.x;
    image_y_ = layout_.shown.y;
    if (layout_.scale.divisor > 1 || layout_.shown.width <= 0 || layout_.shown.height <= 0) {
        shown_left_ = shown_top_ = shown_columns_ = shown_rows_ = 0;
        return;
    }
    // The frame pixels under the shown part: a square cut at an edge still counts.
    const int k = layout_.scale.multiple;
    shown_left_ = static_cast<uint32_t>(layout_.source_x / k);
    shown_top_ = static_cast<uint32_t>(layout_.source_y / k);
    shown_columns_ =
        static_cast<uint32_t>((layout_.source_x + layout_.shown.width + k - 1) / k) - shown_left_;
    shown_rows_ =
        static_cast<uint32_t>((layout_.source_y + layout_.shown.height + k - 1) / k) - shown_top_;
    // Room for the copy at any depth now, so that update() never allocates (the page hands its
    // module's memory to the browser between the two).
    shown_copy_.assign(size_t{shown_columns_} * shown_rows_ * sizeof(uint32_t), 0);
    if (enlargement == Enlargement::by_viewer) {
        // The image holds those frame pixels once each; shown k times, its first square starts
        // where the shown part's first, cut, square would.
        image_layout_.scale = FrameScale{};
        image_layout_.source_x = static_cast<int>(shown_left_);
        image_layout_.source_y = static_cast<int>(shown_top_);
        image_layout_.shown.width = static_cast<int>(shown_columns_);
        image_layout_.shown.height = static_cast<int>(shown_rows_);
        image_x_ = layout_.shown.x - layout_.source_x % k;
        image_y_ = layout_.shown.y - layout_.source_y % k;
    }
}

void ShownFrame::update(const SteppedFrame& frame, const FrameTarget& image, uint32_t set_bits) {
    const uint32_t bytes = frame.format().bytes_per_pixel;
    if (frame.drawings() == 0 || bytes < 1 || bytes > 4 || shows_drawing_ == frame.drawings())
        return;
    FrameTarget shown = image;
    shown.width = std::min<uint32_t>(image.width, static_cast<uint32_t>(image_width()));
    shown.height = std::min<uint32_t>(image.height, static_cast<uint32_t>(image_height()));
    if (layout_.scale.divisor > 1) {
        // Only an area smaller than the frame reduces it, so the whole frame shows, and a reduced
        // image is small enough to redo every time.
        reduce_frame(frame.target(), frame.format(), layout_.scale.divisor, shown);
        if (set_bits != 0)
            set_bits_everywhere(shown, bytes, set_bits);
    } else {
        const bool changes_only = shows_drawing_ != 0;
        const ShownCopy copy{shown_left_, shown_top_, shown_columns_, shown_rows_,
                             shown_copy_.data()};
        switch (bytes) {
        case 1:
            enlarge<1>(frame.target(), image_layout_, shown, set_bits, changes_only, copy);
            break;
        case 2:
            enlarge<2>(frame.target(), image_layout_, shown, set_bits, changes_only, copy);
            break;
        case 3:
            enlarge<3>(frame.target(), image_layout_, shown, set_bits, changes_only, copy);
            break;
        default:
            enlarge<4>(frame.target(), image_layout_, shown, set_bits, changes_only, copy);
            break;
        }
    }
    shows_drawing_ = frame.drawings();
}
