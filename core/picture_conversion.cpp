// Converting an image into a picture of the kind, in integers throughout so that the native
// programs and the WebAssembly page make the same picture from the same pixels.
//
// 1. Areas (core/picture_areas.cpp). Every pixel of the fitted image becomes the nearest of the
//    42 palette colours or black, by squared distance in an opponent space (luma, red-green,
//    yellow-blue), hue counting twice brightness: the palette has no greys, and so dark and
//    colourless pixels go to black, pale ones to a pale colour, rather than to a strong hue. A
//    majority vote over each 5x5 neighbourhood, twice, removes noise and dithering, and areas under
//    `smallest_area` pixels fold into the neighbour they share the longest edge with: what remains
//    are areas, not speckle.
// 2. Spokes (core/picture_spokes.cpp). The drift of the flow map points one of eight ways, so a
//    free stream runs out in eight arms and leaves wedges between them, along the lines where
//    the drift turns, that it hardly ever visits. Eight channels along those lines carry
//    particles there from near the centre.
// 3. Outlines (core/picture_walls.cpp). The edge between two areas is an outline; its cells on
//    the darker side are its wall. Outlines are taken whole, the most telling first (contrast of
//    the two colours, squared, times the size of the smaller area: the outline of a large shape
//    against a different colour before the seam between two shades of sky), with every corner
//    join sealed so no particle slips diagonally through, until `outline_budget` cells. The
//    margin around a fitted image makes no outline, so the frame never fences the stream in.
//    Walls block as well as shape, so the budget stays well under the format's 18,000.
// 4. Dashes. Every run of walls, spokes included, keeps 10 cells of each 12: an outline still
//    shows as a line in the stream, particles piling up against it spread along it, and they
//    get through it everywhere rather than at one gap.
// 5. Passages. Should walls still close a coloured cell off, or the centre in, a 0-1
//    breadth-first search from the start pixels finds a path that crosses the fewest walls, and
//    the walls on that path are cleared, `gap_reach` cells to either side, where it meets them.
//    The gap therefore faces the centre, from where the stream comes.
// 6. Markers. Every coloured cell becomes a marker of its colour, except the 5x5 block around the
//    centre, the border cells and the cells next to a wall (in a wall's lee no particle passes,
//    and the stream cannot cross a wall there to pick a colour up). The format holds 65,535
//    points in all; when walls and markers would exceed that, markers stay on the edges of
//    areas (where a particle entering picks up the new colour) and on a diamond lattice inside
//    them, as dense as fits: a particle crosses a lattice line every few cells whichever way it
//    moves. A sparse lattice also keeps most cells drifting: on a marker the drift stops, and a
//    fully marked field would hold the stream near the centre.
#include "core/picture_conversion.h"

#include "core/palette_matching.h"
#include "core/particle_world.h"
#include "core/picture_areas.h"
#include "core/picture_spokes.h"
#include "core/picture_walls.h"
#include "core/world_geometry.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int smallest_area = 48;
constexpr int outline_budget = 4000;
constexpr int gap_reach = 1;
constexpr int dash_period = 12;
constexpr int dash_gap = 2;
constexpr RgbColour white{255, 255, 255};

int at(int x, int y) {
    return y * world_width + x;
}

bool is_colour(uint8_t label) {
    return label != black_label && label != outside_label;
}

// A wall on the cell or on one of its eight neighbours.
bool touches_wall(const std::vector<bool>& walls, int x, int y) {
    for (int v = y - 1; v <= y + 1; ++v)
        for (int u = x - 1; u <= x + 1; ++u)
            if (walls[at(u, v)])
                return true;
    return false;
}

// Coloured cells that may hold a marker.
std::vector<bool> coloured_cells(const AreaMap& map, const std::vector<bool>& walls) {
    std::vector<bool> coloured(world_cell_count, false);
    for (int y = 0; y < world_height; ++y)
        for (int x = 0; x < world_width; ++x)
            coloured[at(x, y)] =
                is_colour(map.labels[at(x, y)]) && !kept_clear(x, y) && !touches_wall(walls, x, y);
    return coloured;
}

// A cell next to a cell of another label (or the margin).
bool on_area_edge(const AreaMap& map, int x, int y) {
    const uint8_t label = map.labels[at(x, y)];
    return map.labels[at(x - 1, y)] != label || map.labels[at(x + 1, y)] != label ||
           map.labels[at(x, y - 1)] != label || map.labels[at(x, y + 1)] != label;
}

bool on_lattice(int x, int y, int period) {
    return (x + y) % period == 0 || (x - y + world_width * period) % period == 0;
}

// Which coloured cells keep their marker: a diamond lattice of the given period (1 keeps them
// all, 0 none), and the edges of areas when `edges` is set.
struct MarkerRule {
    int period;
    bool edges;
};

bool keeps(const AreaMap& map, const MarkerRule& rule, int x, int y) {
    return rule.period == 1 || (rule.period > 1 && on_lattice(x, y, rule.period)) ||
           (rule.edges && on_area_edge(map, x, y));
}

long marker_count(const AreaMap& map, const std::vector<bool>& coloured, const MarkerRule& rule) {
    long count = 0;
    for (int y = 1; y < world_height - 1; ++y)
        for (int x = 1; x < world_width - 1; ++x)
            count += coloured[at(x, y)] && keeps(map, rule, x, y);
    return count;
}

// The coloured cells thinned until at most `budget` remain: all of them when they fit, else
// the edges of areas and the densest diamond lattice that fits, else (should the edges alone
// be too many) the densest lattice alone. A lattice of period p keeps about 2/p of the cells,
// which gives the period to start looking from.
std::vector<bool> choose_markers(const AreaMap& map, const std::vector<bool>& coloured,
                                 long budget) {
    MarkerRule rule{1, false};
    const long all = marker_count(map, coloured, rule);
    if (all > budget) {
        const long edges = marker_count(map, coloured, {0, true});
        rule.edges = edges < budget;
        const long room = rule.edges ? budget - edges : budget;
        rule.period = static_cast<int>(std::max(2L, 2 * all / std::max(room, 1L) - 2));
        while (marker_count(map, coloured, rule) > budget)
            ++rule.period;
    }
    std::vector<bool> markers(world_cell_count, false);
    for (int y = 1; y < world_height - 1; ++y)
        for (int x = 1; x < world_width - 1; ++x)
            markers[at(x, y)] = coloured[at(x, y)] && keeps(map, rule, x, y);
    return markers;
}

} // namespace

OwnedPicture convert_image(const FittedImage& image) {
    const AreaMap map = find_areas(image, smallest_area);
    std::vector<bool> walls = spoke_walls();
    add_outline_walls(walls, map, outline_budget);
    dash_walls(walls, dash_period, dash_gap);
    open_passages(walls, coloured_cells(map, walls), gap_reach);
    long wall_count = 0;
    for (bool wall : walls)
        wall_count += wall;
    assert(wall_count < seed_pool_size);
    const std::vector<bool> markers =
        choose_markers(map, coloured_cells(map, walls), picture_point_limit - wall_count);

    std::vector<RgbColour> canvas(world_cell_count, RgbColour{0, 0, 0});
    for (int cell = 0; cell < world_cell_count; ++cell) {
        if (walls[cell])
            canvas[cell] = white;
        else if (markers[cell])
            canvas[cell] = label_colour(map.labels[cell]);
    }
    return OwnedPicture(collect_colour_records(canvas));
}
