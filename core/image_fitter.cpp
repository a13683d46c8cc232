// Area averaging into the field. Source pixel s of an axis of length L covers [s * F, (s + 1) * F)
// and fitted pixel o of length F covers [o * L, (o + 1) * L): both partitions of one interval of
// L * F units. A fitted pixel is the sum of every source pixel times its overlaps along both axes,
// divided by L_x * L_y; alpha premultiplies the sum, which composites onto black. All of it is
// integer arithmetic, rounded once at the end.
#include "core/image_fitter.h"

#include "core/world_geometry.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace {

// The largest size of the shown image's aspect that fits the field, at least one pixel a side.
void fit_size(int width, int height, int& fitted_width, int& fitted_height) {
    const int64_t w = width, h = height;
    if (w * world_height >= h * world_width) {
        fitted_width = world_width;
        fitted_height = static_cast<int>((h * world_width + w / 2) / w);
    } else {
        fitted_height = world_height;
        fitted_width = static_cast<int>((w * world_height + h / 2) / h);
    }
    fitted_width = std::clamp(fitted_width, 1, world_width);
    fitted_height = std::clamp(fitted_height, 1, world_height);
}

} // namespace

ImageFitter::AxisWeights ImageFitter::make_axis(int source_length, int fitted_length) {
    AxisWeights axis;
    axis.source_length = source_length;
    axis.fitted_length = fitted_length;
    axis.first_entry.reserve(static_cast<size_t>(source_length) + 1);
    const int64_t in = source_length, out = fitted_length;
    for (int64_t s = 0; s < in; ++s) {
        axis.first_entry.push_back(static_cast<int>(axis.output.size()));
        const int64_t begin = s * out, end = (s + 1) * out;
        for (int64_t o = begin / in; o < out && o * in < end; ++o) {
            const int64_t overlap = std::min(end, (o + 1) * in) - std::max(begin, o * in);
            if (overlap > 0) {
                axis.output.push_back(static_cast<int>(o));
                axis.weight.push_back(static_cast<uint32_t>(overlap));
            }
        }
    }
    axis.first_entry.push_back(static_cast<int>(axis.output.size()));
    return axis;
}

ImageFitter::ImageFitter(int stored_width, int stored_height, ImageOrientation orientation)
    : stored_width_(stored_width), stored_height_(stored_height) {
    assert(stored_width >= 1 && stored_height >= 1);
    const int code = static_cast<int>(orientation);
    assert(code >= 1 && code <= 8);
    // Orientations 5 to 8 show stored rows as columns; the flips apply to the shown axes.
    constexpr bool transposed[9] = {false, false, false, false, false, true, true, true, true};
    constexpr bool flip_x[9] = {false, false, true, true, false, false, true, true, false};
    constexpr bool flip_y[9] = {false, false, false, true, true, false, false, true, true};
    transposed_ = transposed[code];
    flip_x_ = flip_x[code];
    flip_y_ = flip_y[code];

    const int shown_width = transposed_ ? stored_height : stored_width;
    const int shown_height = transposed_ ? stored_width : stored_height;
    int fitted_width = 0, fitted_height = 0;
    fit_size(shown_width, shown_height, fitted_width, fitted_height);
    left_ = (world_width - fitted_width) / 2;
    top_ = (world_height - fitted_height) / 2;
    x_axis_ = make_axis(shown_width, fitted_width);
    y_axis_ = make_axis(shown_height, fitted_height);
    line_.assign(static_cast<size_t>(std::max(fitted_width, fitted_height)) * 3, 0);
    sums_.assign(static_cast<size_t>(fitted_width) * fitted_height * 3, 0);
}

void ImageFitter::add_row(int row, const uint8_t* rgba) {
    add_pixels(row, 0, 1, stored_width_, rgba);
}

void ImageFitter::add_pixels(int row, int first_column, int column_step, int count,
                             const uint8_t* rgba) {
    assert(row >= 0 && row < stored_height_);
    assert(first_column >= 0 && column_step >= 1 && count >= 0);
    assert(count == 0 || first_column + (count - 1) * column_step < stored_width_);
    // Along the stored row runs the shown x axis, or the shown y axis when transposed; the row
    // itself is one line across the other axis.
    const AxisWeights& along = transposed_ ? y_axis_ : x_axis_;
    const AxisWeights& across = transposed_ ? x_axis_ : y_axis_;
    const bool flip_along = transposed_ ? flip_y_ : flip_x_;
    const bool flip_across = transposed_ ? flip_x_ : flip_y_;

    std::fill(line_.begin(), line_.begin() + along.fitted_length * 3, 0);
    for (int i = 0; i < count; ++i) {
        const int column = first_column + i * column_step;
        const uint8_t* pixel = rgba + static_cast<size_t>(i) * 4;
        const uint32_t alpha = pixel[3];
        if (alpha == 0)
            continue;
        const uint32_t red = pixel[0] * alpha, green = pixel[1] * alpha, blue = pixel[2] * alpha;
        const int s = flip_along ? stored_width_ - 1 - column : column;
        for (int e = along.first_entry[s]; e < along.first_entry[s + 1]; ++e) {
            uint64_t* out = &line_[static_cast<size_t>(along.output[e]) * 3];
            const uint64_t w = along.weight[e];
            out[0] += w * red;
            out[1] += w * green;
            out[2] += w * blue;
        }
    }

    const int fitted_width = x_axis_.fitted_length;
    const int c = flip_across ? stored_height_ - 1 - row : row;
    for (int e = across.first_entry[c]; e < across.first_entry[c + 1]; ++e) {
        const uint64_t w = across.weight[e];
        for (int o = 0; o < along.fitted_length; ++o) {
            const int x = transposed_ ? across.output[e] : o;
            const int y = transposed_ ? o : across.output[e];
            uint64_t* sum = &sums_[(static_cast<size_t>(y) * fitted_width + x) * 3];
            const uint64_t* value = &line_[static_cast<size_t>(o) * 3];
            sum[0] += w * value[0];
            sum[1] += w * value[1];
            sum[2] += w * value[2];
        }
    }
}

FittedImage ImageFitter::fitted() const {
    FittedImage image;
    image.pixels.assign(world_cell_count, RgbColour{0, 0, 0});
    image.left = left_;
    image.top = top_;
    image.width = x_axis_.fitted_length;
    image.height = y_axis_.fitted_length;
    image.native_size =
        x_axis_.source_length == world_width && y_axis_.source_length == world_height;
    const uint64_t divisor =
        255 * static_cast<uint64_t>(x_axis_.source_length) * y_axis_.source_length;
    auto channel = [&](uint64_t sum) {
        return static_cast<uint8_t>((sum + divisor / 2) / divisor);
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint64_t* sum = &sums_[(static_cast<size_t>(y) * image.width + x) * 3];
            image.pixels[static_cast<size_t>(top_ + y) * world_width + left_ + x] = {
                channel(sum[0]), channel(sum[1]), channel(sum[2])};
        }
    }
    return image;
}

FittedImage fit_rgba_image(int width, int height, const uint8_t* rgba,
                           ImageOrientation orientation) {
    ImageFitter fitter(width, height, orientation);
    for (int row = 0; row < height; ++row)
        fitter.add_row(row, rgba + static_cast<size_t>(row) * width * 4);
    return fitter.fitted();
}
