// How much of a picture the stream shows: the share of its marker cells on which some moving
// particle has stood by a given frame.
#pragma once

#include "core/picture.h"

struct ShownShare {
    long wall_cells = 0;
    long marker_cells = 0;
    long visited_marker_cells = 0; // marker cells some moving particle stood on
    double percent() const {
        return marker_cells == 0 ? 100.0
                                 : 100.0 * static_cast<double>(visited_marker_cells) /
                                       static_cast<double>(marker_cells);
    }
};

// Sets a fresh world up with the picture and steps it `frames` times, noting after set-up and
// after every step the cell of every moving particle.
ShownShare measure_shown_share(const Picture& picture, int frames);
