// Fits an image of any size whole into the 640x480 field: centred, aspect kept, black around,
// by exact area averaging in integers, so that every platform gets the same pixels. Rows come in
// one at a time, so a decoder never needs to hold a large image.
#pragma once

#include "core/rgb_colour.h"

#include <cstdint>
#include <vector>

// How the stored rows turn into the image as shown: the eight EXIF orientations.
enum class ImageOrientation : uint8_t {
    as_stored = 1,
    mirrored = 2,         // left and right swapped
    upside_down = 3,      // turned 180 degrees
    flipped = 4,          // top and bottom swapped
    transposed = 5,       // mirrored, then turned 90 degrees counter-clockwise
    turned_clockwise = 6, // turned 90 degrees clockwise
    transversed = 7,      // mirrored, then turned 90 degrees clockwise
    turned_anticlockwise = 8,
};

// The fitted image: 640x480 RGB, row by row from the top, black outside the rectangle that the
// image covers.
struct FittedImage {
    std::vector<RgbColour> pixels;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The image as shown was 640x480 already: every pixel is the source's own (alpha aside).
    bool native_size = false;
};

class ImageFitter {
  public:
    // An image stored as `stored_width` x `stored_height` pixels (both at least 1), shown in
    // `orientation`.
    ImageFitter(int stored_width, int stored_height,
                ImageOrientation orientation = ImageOrientation::as_stored);

    // Adds stored row `row` (0 at the top as stored): stored_width pixels of non-premultiplied
    // R, G, B, A bytes. Transparency is composited onto black. Rows may come in any order; a row
    // that never comes stays black.
    void add_row(int row, const uint8_t* rgba);

    // Adds `count` pixels of stored row `row` at columns first_column, first_column +
    // column_step, ...: what one pass of an interlaced image holds. Every pixel of the image
    // must come once in all, in any order.
    void add_pixels(int row, int first_column, int column_step, int count, const uint8_t* rgba);

    // The image as shown, fitted into the field. Rows added afterwards would still count.
    FittedImage fitted() const;

  private:
    // How source pixels along one axis of the shown image spread over the fitted pixels: the
    // overlap of source pixel s, [s * out, (s + 1) * out), with output pixel o, [o * in,
    // (o + 1) * in), for every pair that overlaps, grouped by s.
    struct AxisWeights {
        int source_length = 0;
        int fitted_length = 0;
        std::vector<int> first_entry; // per source pixel, its first entry; one more at the end
        std::vector<int> output;      // entry: fitted pixel
        std::vector<uint32_t> weight; // entry: overlap
    };
    static AxisWeights make_axis(int source_length, int fitted_length);

    int stored_width_;
    int stored_height_;
    bool transposed_;
    bool flip_x_;
    bool flip_y_;
    AxisWeights x_axis_;
    AxisWeights y_axis_;
    int left_ = 0;
    int top_ = 0;
    std::vector<uint64_t> line_; // one stored row spread along its axis of the fitted image
    std::vector<uint64_t> sums_; // fitted width x height x 3 weighted, premultiplied sums
};

// The whole image at once: `width` x `height` pixels of non-premultiplied R, G, B, A bytes, rows
// packed from the top, fitted as ImageFitter does.
FittedImage fit_rgba_image(int width, int height, const uint8_t* rgba,
                           ImageOrientation orientation = ImageOrientation::as_stored);
