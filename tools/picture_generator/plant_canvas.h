// The drawing surface of the plant: which cells the stream may enter, which are walls, and the
// colour of every cell.
#pragma once

#include "core/picture.h"
#include "tools/picture_generator/geometry.h"

#include <cstdint>
#include <vector>

constexpr int canvas_width = 640;
constexpr int canvas_height = 480;
// Walls and colours stay this far from the edge, so no point lies on a border cell.
constexpr int canvas_margin = 3;

constexpr RgbColour black{0, 0, 0};
constexpr RgbColour white{255, 255, 255};

inline bool same_colour(RgbColour a, RgbColour b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class PlantCanvas {
  public:
    PlantCanvas();

    bool inside(int x, int y) const;
    // True within the margin, where walls and colours may go.
    bool drawable(int x, int y) const;

    // Open cells are space the stream may enter; everything else is closed until walled.
    bool is_open(int x, int y) const { return inside(x, y) && open_[index(x, y)]; }
    void open(int x, int y);
    // A wall cell: white and closed. Cells outside the drawable area are ignored.
    void wall(int x, int y);
    // Keeps a cell out of the outline that `close_outline` draws, leaving a gap.
    void keep_open(int x, int y);

    // Colours a drawable cell that is no wall; walls stay white.
    void paint(int x, int y, RgbColour colour);
    RgbColour colour(int x, int y) const;

    // Walls every drawable closed cell that touches an open cell, even at a corner, unless it
    // was kept open: no stream can then leave the open space except through the kept gaps.
    void close_outline();
    // Where two walls meet only at a corner, walls one of the two cells on the other diagonal (a
    // closed one where it can), so that no particle slips between them.
    void seal_corner_leaks();

  private:
    int index(int x, int y) const { return y * canvas_width + x; }

    std::vector<uint8_t> open_;
    std::vector<uint8_t> kept_open_;
    std::vector<RgbColour> colours_;
};
