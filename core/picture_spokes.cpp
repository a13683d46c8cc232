// The eight spokes, drawn with integers only: a line of slope 17/32 (the tangent of 28 degrees
// is 0.5317) or 32/17, on each side of the spoke's centre line.
#include "core/picture_spokes.h"

#include "core/picture_walls.h"
#include "core/world_geometry.h"

#include <cstddef>

namespace {

constexpr int slope_rise = 17;
constexpr int slope_run = 32;
// Where a spoke's walls begin, counted along its major axis from the centre (20 cells along
// the spoke), and how far each wall lies from the centre line along the minor axis (about 10
// cells across the spoke).
constexpr int first_step = 18;
constexpr int wall_offset = 11;

void wall_cell(std::vector<bool>& walls, int x, int y) {
    if (x >= 0 && y >= 0 && x < world_width && y < world_height && !kept_clear(x, y))
        walls[static_cast<size_t>(y) * world_width + x] = true;
}

// One wall of a spoke: from the centre along the major axis in direction `major_sign`, the minor
// coordinate rising by 17 per 32 in direction `minor_sign`, shifted by `offset`. Every step that
// changes both coordinates walls the corner cell too, so the wall has no diagonal gap.
void spoke_wall(std::vector<bool>& walls, bool steep, int major_sign, int minor_sign, int offset) {
    const int centre_major = steep ? centre_y : centre_x;
    const int centre_minor = steep ? centre_x : centre_y;
    const int major_limit = steep ? world_height : world_width;
    int previous_minor = 0;
    for (int step = first_step;; ++step) {
        const int major = centre_major + major_sign * step;
        const int minor =
            centre_minor + minor_sign * ((slope_rise * step + slope_run / 2) / slope_run) + offset;
        if (major <= 0 || major >= major_limit - 1)
            return;
        if (step > first_step && minor != previous_minor) {
            if (steep)
                wall_cell(walls, previous_minor, major);
            else
                wall_cell(walls, major, previous_minor);
        }
        if (steep)
            wall_cell(walls, minor, major);
        else
            wall_cell(walls, major, minor);
        previous_minor = minor;
    }
}

} // namespace

std::vector<bool> spoke_walls() {
    std::vector<bool> walls(world_cell_count, false);
    for (bool steep : {false, true})
        for (int major_sign : {-1, 1})
            for (int minor_sign : {-1, 1})
                for (int offset : {-wall_offset, wall_offset})
                    spoke_wall(walls, steep, major_sign, minor_sign, offset);
    return walls;
}
