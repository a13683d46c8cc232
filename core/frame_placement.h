// Where the 640x480 frame lands in a window of any size: centred, or cut to its middle when the
// window is smaller; and on a window that spans several monitors, which part of it shows a frame
// of its own. Painting the rest of the window black is the front end's: it knows what else lies
// outside every frame (the X11 saver paints the window minus its frames; the Windows saver's
// window has a black background).
#pragma once

#include <cstdint>
#include <vector>

// The frame's rectangle by its edges (not named FrameRect, which GDI takes); right and bottom are
// one past the last column and row.
struct FrameEdges {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The frame_width x frame_height rectangle centred in a client area; halving rounds toward zero,
// so odd spare pixels go right and down. A client area narrower or lower than the frame gives a
// negative left or top: the frame's middle is what shows.
FrameEdges centred_frame_rect(uint32_t client_width, uint32_t client_height, uint32_t frame_width,
                              uint32_t frame_height);

struct PlacementRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The centred frame clipped to the window, for front ends that copy only what shows.
struct FramePlacement {
    int source_x = 0;    // first frame column shown
    int source_y = 0;    // first frame row shown
    PlacementRect shown; // window area that shows frame pixels
};

// The placement of the world-sized frame for a window of the given size; sizes below 1 count as
// empty windows.
FramePlacement place_frame(int window_width, int window_height);

// The same for a frame of any size (a scaled one); sizes below 1 count as empty.
FramePlacement place_frame(int window_width, int window_height, int frame_width, int frame_height);

// The parts of a window that show a frame each: one per monitor the window overlaps, the overlap
// in window coordinates, in the order given; monitors with the same rectangle (mirrored outputs)
// count once. With fewer than two such parts the whole window is the one part. `window` and
// `monitors` are in screen coordinates.
std::vector<PlacementRect> frame_areas(const PlacementRect& window,
                                       const std::vector<PlacementRect>& monitors);
