// The drawing surface of the plant.
#include "tools/picture_generator/plant_canvas.h"

// Every cell starts closed, not kept open, and black.
PlantCanvas::PlantCanvas()
    : open_(canvas_width * canvas_height, 0), kept_open_(canvas_width * canvas_height, 0),
      colours_(canvas_width * canvas_height, black) {}

bool PlantCanvas::inside(int x, int y) const {
    return x >= 0 && x < canvas_width && y >= 0 && y < canvas_height;
}

bool PlantCanvas::drawable(int x, int y) const {
    return x >= canvas_margin && x < canvas_width - canvas_margin && y >= canvas_margin &&
           y < canvas_height - canvas_margin;
}

void PlantCanvas::open(int x, int y) {
    // A wall is never reopened, so opening after walling leaves it intact; unlike wall, open also
    // reaches into the margin.
    if (!inside(x, y) || same_colour(colours_[index(x, y)], white))
        return;
    open_[index(x, y)] = 1;
}

void PlantCanvas::wall(int x, int y) {
    if (!drawable(x, y))
        return;
    open_[index(x, y)] = 0;
    colours_[index(x, y)] = white;
}

void PlantCanvas::keep_open(int x, int y) {
    if (inside(x, y))
        kept_open_[index(x, y)] = 1;
}

void PlantCanvas::paint(int x, int y, RgbColour colour) {
    if (!drawable(x, y) || same_colour(colours_[index(x, y)], white))
        return;
    colours_[index(x, y)] = colour;
}

RgbColour PlantCanvas::colour(int x, int y) const {
    // No bounds check here: callers pass cells inside the canvas.
    return colours_[index(x, y)];
}

void PlantCanvas::close_outline() {
    // Outline cells are marked first and walled afterwards, so every decision uses the map as it
    // stood before this pass.
    std::vector<uint8_t> outline(open_.size(), 0);
    for (int y = 0; y < canvas_height; ++y) {
        for (int x = 0; x < canvas_width; ++x) {
            if (open_[index(x, y)] || kept_open_[index(x, y)] || !drawable(x, y))
                continue;
            bool touches_open = false;
            // All eight neighbours count, so a closed cell touching open space only diagonally is
            // walled too; is_open is false beyond the canvas.
            for (int dy = -1; dy <= 1 && !touches_open; ++dy)
                for (int dx = -1; dx <= 1 && !touches_open; ++dx)
                    touches_open = is_open(x + dx, y + dy);
            outline[index(x, y)] = touches_open;
        }
    }
    for (int y = 0; y < canvas_height; ++y)
        for (int x = 0; x < canvas_width; ++x)
            if (outline[index(x, y)])
                wall(x, y);
}

void PlantCanvas::seal_corner_leaks() {
    auto is_wall = [&](int x, int y) {
        return inside(x, y) && same_colour(colours_[index(x, y)], white);
    };
    // Prefers to wall a closed cell, so that open space narrows only where it must.
    auto wall_one_of = [&](int x1, int y1, int x2, int y2) {
        // For open (5,5) and closed (6,6) it walls (6,6); if both are open or both closed, it
        // walls the first.
        if (is_open(x1, y1) && !is_open(x2, y2))
            wall(x2, y2);
        else
            wall(x1, y1);
    };
    // A new wall can make a new corner elsewhere, so repeat until a pass finds none.
    bool sealed_any = true;
    // The loop ends because each found corner turns a non-wall drawable cell white and no step
    // removes a wall.
    while (sealed_any) {
        sealed_any = false;
        for (int y = 0; y + 1 < canvas_height; ++y) {
            for (int x = 0; x + 1 < canvas_width; ++x) {
                const bool a = is_wall(x, y), b = is_wall(x + 1, y);
                const bool c = is_wall(x, y + 1), d = is_wall(x + 1, y + 1);
                // Walls at top left and bottom right with the other two cells not walls leave a
                // diagonal gap between them; the second case is the mirror image.
                if (a && d && !b && !c) {
                    wall_one_of(x + 1, y, x, y + 1);
                    sealed_any = true;
                } else if (b && c && !a && !d) {
                    wall_one_of(x, y, x + 1, y + 1);
                    sealed_any = true;
                }
            }
        }
    }
}
