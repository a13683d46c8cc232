// Where the 640x480 frame lands in a window of any size: centred, or cut to its middle when the
// window is smaller, with the rest of the window to be painted black.
#pragma once

struct PlacementRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct FramePlacement {
    int source_x = 0;         // first frame column shown
    int source_y = 0;         // first frame row shown
    PlacementRect shown;      // window area that shows frame pixels
    PlacementRect borders[4]; // window areas outside the frame, to be painted black
    int border_count = 0;     // only non-empty borders are listed
};

// The placement for a window of the given size; sizes below 1 count as empty windows.
FramePlacement place_frame(int window_width, int window_height);
