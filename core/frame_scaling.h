// Whole-number scaling of the 640x480 frame for large and small windows: the scale for an area,
// enlarged k times (each pixel a crisp k x k square, which core/shown_frame.h draws) or reduced by
// a whole divisor d, where each d x d block becomes its brightest pixel so that single particles
// stay visible.
#pragma once

#include <cstdint>

#include "core/pixel_encoding.h"

// The largest whole multiple that can be asked for or chosen.
constexpr int largest_frame_scale = 8;

// The scale asked for when it is to be chosen from the window's size.
constexpr int auto_frame_scale = 0;

// How a frame is shown; at least one of the two is 1.
struct FrameScale {
    int multiple = 1; // each frame pixel becomes multiple x multiple pixels
    int divisor = 1;  // each divisor x divisor block of the frame becomes one pixel
};

inline bool operator==(const FrameScale& a, const FrameScale& b) {
    return a.multiple == b.multiple && a.divisor == b.divisor;
}

// The scale for an area of the given size. A requested scale of 1 to largest_frame_scale is taken
// as it is (a larger frame then shows its middle). auto_frame_scale takes the largest multiple
// up to largest_frame_scale whose frame fits the area, and in an area smaller than the frame the
// smallest divisor whose frame fits, so that the whole frame shows.
FrameScale choose_frame_scale(int requested, int area_width, int area_height);

// One side of the scaled frame: `length` times the multiple, or divided by the divisor and
// rounded up (a last, partial block still makes a pixel).
int scaled_length(int length, const FrameScale& scale);

// Reduction of `source` into `dest`: dest pixel (x, y) takes the brightest pixel of the source
// block from (x * divisor, y * divisor), clipped to the source. Brightest means the greatest sum
// of the decoded red, green and blue; of equally bright pixels the first in row order wins.
// Writes dest.width x dest.height pixels, at most scaled_length of the source's sides.
void reduce_frame(const FrameTarget& source, const PixelFormatInfo& format, int divisor,
                  const FrameTarget& dest);
