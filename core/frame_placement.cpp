// Centring of the frame in the window.
#include "core/frame_placement.h"

#include "core/world_geometry.h"

namespace {

// One axis: how much of the frame shows, from where, and at which window offset.
struct AxisPlacement {
    int source = 0;
    int offset = 0;
    int length = 0;
};

AxisPlacement place_axis(int window_length, int frame_length) {
    AxisPlacement axis;
    if (window_length <= 0)
        return axis;
    if (window_length >= frame_length) {
        axis.offset = (window_length - frame_length) / 2;
        axis.length = frame_length;
    } else {
        axis.source = (frame_length - window_length) / 2;
        axis.length = window_length;
    }
    return axis;
}

void add_border(FramePlacement& placement, int x, int y, int width, int height) {
    if (width > 0 && height > 0)
        placement.borders[placement.border_count++] = {x, y, width, height};
}

} // namespace

FramePlacement place_frame(int window_width, int window_height) {
    const AxisPlacement across = place_axis(window_width, world_width);
    const AxisPlacement down = place_axis(window_height, world_height);
    FramePlacement placement;
    placement.source_x = across.source;
    placement.source_y = down.source;
    placement.shown = {across.offset, down.offset, across.length, down.length};
    if (window_width <= 0 || window_height <= 0)
        return placement;

    const int below = down.offset + down.length;
    const int right = across.offset + across.length;
    add_border(placement, 0, 0, window_width, down.offset);
    add_border(placement, 0, below, window_width, window_height - below);
    add_border(placement, 0, down.offset, across.offset, down.length);
    add_border(placement, right, down.offset, window_width - right, down.length);
    return placement;
}
