// The image the page hands over in bands; see picture_intake.h.
#include "web/picture_intake.h"

#include "core/image_size_limits.h"

#include <algorithm>
#include <cassert>

std::string PictureIntake::begin(int width, int height) {
    // Drops any image under way before checking the new size, so a refused image leaves none under
    // way and no band allocated.
    fitter_.reset();
    release_band();
    if (width < 1 || height < 1)
        return "the image has no pixels";
    if (!within_image_limits(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return image_too_large(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    width_ = width;
    height_ = height;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    // Rows fit in picture_band_bytes, clamped to 1..height: a 1000-pixel row is 4000 bytes, so
    // 4194304 / 4000 gives 1048 rows, or the height if smaller; a row over 4 MiB still gets one.
    band_rows_ = static_cast<int>(
        std::clamp<size_t>(picture_band_bytes / row_bytes, 1, static_cast<size_t>(height)));
    band_.resize(row_bytes * static_cast<size_t>(band_rows_));
    fitter_.emplace(width, height);
    return {};
}

void PictureIntake::take_band(int first_row, int row_count) {
    assert(fitter_ && row_count >= 1 && row_count <= band_rows_);
    assert(first_row >= 0 && first_row + row_count <= height_);
    // Band row i starts i * width * 4 bytes in, as the rows are packed.
    for (int i = 0; i < row_count; ++i)
        fitter_->add_row(first_row + i, band_.data() + static_cast<size_t>(i) * width_ * 4);
}

void PictureIntake::release_band() {
    band_.clear();
    band_.shrink_to_fit();
    band_rows_ = 0;
}

PictureImport PictureIntake::finish() {
    assert(fitter_);
    // The band is freed before the picture is made.
    release_band();
    PictureImport result = picture_from_fitted_image(fitter_->fitted());
    fitter_.reset();
    return result;
}
