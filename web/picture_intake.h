// An image the page's script hands the module a band of rows at a time, as the browser decoded
// it: its size is checked against the limits before any pixel comes, and each row goes straight
// into the fitter, so the module holds one band of the image at most, never the whole of it.
#pragma once

#include "core/image_fitter.h"
#include "core/picture_import.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most bytes of image rows the module holds at once (one row may be more).
constexpr size_t picture_band_bytes = size_t{4} << 20;

class PictureIntake {
  public:
    // Starts on a `width` x `height` image as shown (the browser has turned it already), dropping
    // any image under way. Returns why it is refused (no pixels, or beyond the limits of
    // core/image_size_limits.h), and then allocates nothing; empty when it is taken.
    std::string begin(int width, int height);

    // Memory for band_rows() rows of the image, each width x 4 bytes of R, G, B, A (alpha not
    // premultiplied), packed; null when no image is under way.
    uint8_t* band() { return band_.empty() ? nullptr : band_.data(); }

    // Rows in a band: as many as picture_band_bytes holds, at least 1, at most the image's height.
    int band_rows() const { return band_rows_; }

    // Takes the first `row_count` rows of the band (1 to band_rows()) as the image's rows
    // first_row, first_row + 1, ...
    void take_band(int first_row, int row_count);

    // The picture of the rows taken (a row never taken stays black), the same as
    // picture_from_rgba makes of the whole image; frees the image's memory.
    PictureImport finish();

  private:
    void release_band();

    std::optional<ImageFitter> fitter_;
    int width_ = 0;
    int height_ = 0;
    int band_rows_ = 0;
    std::vector<uint8_t> band_;
};
