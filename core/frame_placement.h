// Where the 640x480 frame lands in an area of any size, at the scale it is shown at: centred, or
// cut to its middle when the area is smaller; and on a window that spans several monitors, which
// part of it shows a frame of its own. Painting the rest of the window black is the front end's:
// it knows what else lies outside every frame (the X11 saver paints the window minus its frames;
// the Windows saver's window has a black background; the page's is black).
#pragma once

#include "core/frame_scaling.h"

#include <vector>

// A rectangle of pixels: its top-left corner and its size.
struct PlacementRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline bool operator==(const PlacementRect& a, const PlacementRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The frame as an area shows it.
struct FrameLayout {
    FrameScale scale;    // the frame's pixels become squares, or blocks of them become pixels
    PlacementRect shown; // the part of the area that shows frame pixels, in the area's coordinates
    int source_x = 0;    // the first column of the scaled frame that shows
    int source_y = 0;    // the first row of the scaled frame that shows
};

inline bool operator==(const FrameLayout& a, const FrameLayout& b) {
    return a.scale == b.scale && a.shown == b.shown && a.source_x == b.source_x &&
           a.source_y == b.source_y;
}

// The one centring rule: the scaled frame centred in the area, halving toward zero, so that odd
// spare pixels go right and down (and, when the frame is larger, its middle shows with the odd
// pixel cut on the right and at the bottom); what lies outside the area does not show. Sizes below
// 1 count as an empty area, which shows nothing.
FrameLayout lay_out_frame(const FrameScale& scale, int area_width, int area_height);

// The same for a requested scale: 1 to largest_frame_scale, or auto_frame_scale
// (choose_frame_scale decides).
FrameLayout lay_out_frame(int requested_scale, int area_width, int area_height);

// The parts of a window that show a frame each: one per monitor the window overlaps, the overlap
// in window coordinates, in the order given; monitors with the same rectangle (mirrored outputs)
// count once. With fewer than two such parts the whole window is the one part. `window` and
// `monitors` are in screen coordinates.
std::vector<PlacementRect> frame_areas(const PlacementRect& window,
                                       const std::vector<PlacementRect>& monitors);
