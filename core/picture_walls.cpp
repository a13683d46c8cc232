// Outlines into walls, and passages through them.
//
// Sections: outlines | sealing corners | adding outlines | dashes | passages
#include "core/picture_walls.h"

#include "core/palette_matching.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace {

int cell_at(int x, int y) {
    return y * world_width + x;
}

bool on_border(int x, int y) {
    return x == 0 || y == 0 || x == world_width - 1 || y == world_height - 1;
}

// How dark a label is: walls go on the darker side of an outline. The margin is darkest.
int32_t darkness(uint8_t label) {
    if (label == outside_label)
        return 1 << 20;
    return 65280 - opponent_colour(label_colour(label)).luma;
}

// ---- outlines ----------------------------------------------------------------------------------

// The cells on one side of the edge between two areas.
struct Outline {
    int64_t telling; // the squared contrast of the two colours times the smaller area's size
    // The wall cells for one pair of areas, sorted and without repeats once find_outlines returns.
    std::vector<int> cells;
};

std::vector<Outline> find_outlines(const AreaMap& map) {
    std::vector<Outline> outlines;
    // Maps a pair of area ids to that pair's index in outlines, so all the edges between two areas
    // land in one outline.
    std::unordered_map<uint64_t, size_t> outline_of_pair;
    auto add_edge = [&](int a, int b) {
        const int32_t area_a = map.area_of[a], area_b = map.area_of[b];
        // Cells with a negative area id give no wall, and neither does an edge inside a single
        // area.
        if (area_a < 0 || area_b < 0 || area_a == area_b)
            return;
        const uint8_t label_a = map.labels[a], label_b = map.labels[b];
        // The wall goes on the darker of the two cells; when they are equally dark it goes on a.
        const int wall = darkness(label_b) > darkness(label_a) ? b : a;
        // An edge whose wall would fall on a kept-clear cell is dropped entirely, so an outline
        // made only of such edges is never created.
        if (kept_clear(wall % world_width, wall / world_width))
            return;
        const int32_t low = std::min(area_a, area_b), high = std::max(area_a, area_b);
        // The smaller id goes in the high half, so the pairs (3, 7) and (7, 3) make the same key.
        const uint64_t key = uint64_t(uint32_t(low)) << 32 | uint32_t(high);
        auto found = outline_of_pair.find(key);
        if (found == outline_of_pair.end()) {
            // Contrast and size are fixed by the first edge seen for a pair, and later edges only
            // add cells: for example, a contrast of 400 and a smaller area of 50 cells give a
            // telling of 20,000.
            const int64_t contrast = colour_distance(opponent_colour(label_colour(label_a)),
                                                     opponent_colour(label_colour(label_b)));
            const int64_t smaller = std::min(map.area_size[low], map.area_size[high]);
            found = outline_of_pair.emplace(key, outlines.size()).first;
            outlines.push_back({contrast * smaller, {}});
        }
        outlines[found->second].cells.push_back(wall);
    };
    // Each cell is paired only with its right and lower neighbours, so every four-neighbour pair
    // is visited exactly once.
    for (int y = 0; y < world_height; ++y) {
        for (int x = 0; x < world_width; ++x) {
            if (x + 1 < world_width)
                add_edge(cell_at(x, y), cell_at(x + 1, y));
            if (y + 1 < world_height)
                add_edge(cell_at(x, y), cell_at(x, y + 1));
        }
    }
    for (Outline& outline : outlines) {
        // A cell that borders the other area on two sides is pushed twice, hence the sort and
        // unique.
        std::sort(outline.cells.begin(), outline.cells.end());
        outline.cells.erase(std::unique(outline.cells.begin(), outline.cells.end()),
                            outline.cells.end());
    }
    return outlines;
}

// ---- sealing corners ---------------------------------------------------------------------------

// Where two walls meet only at a corner of the 2x2 block whose top left is (x, y), the free
// cell of the other diagonal that should close it, or -1 when none is needed or allowed.
int seal_for_block(const std::vector<bool>& walls, const AreaMap& map, int x, int y) {
    // A block that hangs off the field needs no seal.
    if (x < 0 || y < 0 || x + 1 >= world_width || y + 1 >= world_height)
        return -1;
    const int a = cell_at(x, y), b = cell_at(x + 1, y), c = cell_at(x, y + 1),
              d = cell_at(x + 1, y + 1);
    int options[2];
    // Only the two pure diagonal patterns need sealing; three or four walls, or two walls side by
    // side, already touch along an edge.
    if (walls[a] && walls[d] && !walls[b] && !walls[c]) {
        options[0] = b;
        options[1] = c;
    } else if (walls[b] && walls[c] && !walls[a] && !walls[d]) {
        options[0] = a;
        options[1] = d;
    } else {
        return -1;
    }
    // The darker free cell is tried first, in line with walls lying on the darker side; on a tie,
    // the first of b or c (or a or d) stays first.
    if (darkness(map.labels[options[1]]) > darkness(map.labels[options[0]]))
        std::swap(options[0], options[1]);
    // If both candidates are kept clear, the corner stays open.
    for (int option : options)
        if (!kept_clear(option % world_width, option / world_width))
            return option;
    return -1;
}

// Walls `cells` and every cell needed to close corner joins they make; returns all it walled.
std::vector<int> wall_and_seal(std::vector<bool>& walls, const AreaMap& map,
                               const std::vector<int>& cells) {
    // added holds only the cells this call turned from free to wall, so a caller can undo exactly
    // those.
    std::vector<int> added;
    for (int cell : cells) {
        if (!walls[cell]) {
            walls[cell] = true;
            added.push_back(cell);
        }
    }
    // added grows as seals are found, so each seal is itself checked and can call for further
    // seals; the loop ends because every seal is a free cell made wall, so no cell is added twice.
    for (size_t next = 0; next < added.size(); ++next) {
        const int x = added[next] % world_width, y = added[next] / world_width;
        // These are the four 2x2 blocks that contain the cell.
        for (int by = y - 1; by <= y; ++by) {
            for (int bx = x - 1; bx <= x; ++bx) {
                const int seal = seal_for_block(walls, map, bx, by);
                if (seal >= 0) {
                    walls[seal] = true;
                    added.push_back(seal);
                }
            }
        }
    }
    return added;
}

} // namespace

bool kept_clear(int x, int y) {
    // The kept-clear cells are the border and the 5x5 square centred on (centre_x, centre_y).
    return on_border(x, y) || (std::abs(x - centre_x) <= 2 && std::abs(y - centre_y) <= 2);
}

// ---- adding outlines ---------------------------------------------------------------------------

void add_outline_walls(std::vector<bool>& walls, const AreaMap& map, int budget) {
    std::vector<Outline> outlines = find_outlines(map);
    // Outlines are ordered most telling first and, on equal telling, longest first; the stable
    // sort keeps discovery order on full ties, so the result is deterministic.
    std::stable_sort(outlines.begin(), outlines.end(), [](const Outline& a, const Outline& b) {
        if (a.telling != b.telling)
            return a.telling > b.telling;
        return a.cells.size() > b.cells.size();
    });
    int count = 0;
    for (const Outline& outline : outlines) {
        // This quick check counts cells that are already walls too, so an outline can be skipped
        // even though it would have fitted.
        if (count + static_cast<int>(outline.cells.size()) > budget)
            continue;
        const std::vector<int> added = wall_and_seal(walls, map, outline.cells);
        // Seals can push the true cost past the budget. For example, with a budget of 100 and a
        // count of 90, an outline of 8 cells passes the first check but adds 12 cells with its
        // seals, so it is undone; the undo clears only this outline's cells, and earlier walls
        // stay.
        if (count + static_cast<int>(added.size()) > budget) {
            for (int cell : added)
                walls[cell] = false;
            // The loop continues rather than stopping, so later, smaller outlines can still use
            // the remaining budget.
            continue;
        }
        count += static_cast<int>(added.size());
    }
}

// ---- dashes ------------------------------------------------------------------------------------

void dash_walls(std::vector<bool>& walls, int period, int gap) {
    // distance holds each wall cell's step count over the eight neighbours, measured from the
    // first wall cell in scan order of its connected group.
    std::vector<int> distance(world_cell_count, -1);
    std::vector<int> queue;
    for (int first = 0; first < world_cell_count; ++first) {
        if (!walls[first] || distance[first] >= 0)
            continue;
        queue.assign(1, first);
        distance[first] = 0;
        for (size_t next = 0; next < queue.size(); ++next) {
            const int cell = queue[next];
            const int x = cell % world_width, y = cell / world_width;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= world_width || v >= world_height)
                        continue;
                    const int other = cell_at(u, v);
                    if (walls[other] && distance[other] < 0) {
                        distance[other] = distance[cell] + 1;
                        queue.push_back(other);
                    }
                }
            }
        }
    }
    // period must be above zero. In each period the last gap steps are cleared: with a period of
    // 10 and a gap of 3, distances 7, 8, 9, 17, 18, 19 and so on are opened, leaving runs of seven
    // wall cells. A gap as large as the period clears every wall.
    for (int cell = 0; cell < world_cell_count; ++cell)
        if (walls[cell] && distance[cell] % period >= period - gap)
            walls[cell] = false;
}

// ---- passages ----------------------------------------------------------------------------------

namespace {

// For every cell, the fewest walls a path from the start pixels crosses to reach it, and the
// cell before it on such a path. Border cells end a path: a particle that reaches one respawns.
struct WallCrossings {
    // -1 marks a cell that has not been reached.
    std::vector<int> count;
    // -1 for the start pixels and for unreached cells.
    std::vector<int> previous;
};

WallCrossings count_crossings(const std::vector<bool>& walls) {
    WallCrossings crossings{std::vector<int>(world_cell_count, -1),
                            std::vector<int>(world_cell_count, -1)};
    // Marks cells whose count is final; a cell can sit in the queue several times.
    std::vector<int> settled(world_cell_count, 0);
    // This is a 0-1 breadth-first search: a step into a free cell costs nothing and goes to the
    // front, while a step into a wall costs one and goes to the back, so cells are settled in
    // order of count.
    std::deque<int> queue;
    for (const StartPixel& start : start_pixels) {
        const int cell = cell_at(start.x, start.y);
        crossings.count[cell] = 0;
        queue.push_back(cell);
    }
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        // Skips stale entries left by an earlier, costlier push.
        if (settled[cell])
            continue;
        settled[cell] = 1;
        const int x = cell % world_width, y = cell / world_width;
        // Border cells get a count but are not expanded, which also keeps every neighbour taken
        // below inside the field.
        if (on_border(x, y))
            continue;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int next = cell_at(x + dx, y + dy);
                const int cost = crossings.count[cell] + (walls[next] ? 1 : 0);
                // Only a strictly lower count replaces the current one, so the first path found
                // among equals is kept.
                if (settled[next] || (crossings.count[next] >= 0 && crossings.count[next] <= cost))
                    continue;
                crossings.count[next] = cost;
                crossings.previous[next] = cell;
                if (walls[next])
                    queue.push_back(next);
                else
                    queue.push_front(next);
            }
        }
    }
    return crossings;
}

// Marks as reached every cell the stream gets to from `start` through free cells.
void spread(const std::vector<bool>& walls, std::vector<bool>& reached, int start) {
    // Depth-first with an explicit stack; the start is marked as reached even if it is a wall.
    std::vector<int> stack{start};
    reached[start] = true;
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        const int x = cell % world_width, y = cell / world_width;
        // Border cells are reached but spread no further.
        if (on_border(x, y))
            continue;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int next = cell_at(x + dx, y + dy);
                if (!reached[next] && !walls[next]) {
                    reached[next] = true;
                    stack.push_back(next);
                }
            }
        }
    }
}

// Clears the walls on the path from `cell` back towards the start until the path meets a cell
// the stream reaches, with those within `gap_reach` of each.
void open_path(std::vector<bool>& walls, const std::vector<bool>& reached,
               const WallCrossings& crossings, int cell, int gap_reach) {
    // The walk follows previous, which was computed before any wall was opened, and stops at the
    // first free reached cell or after passing a start pixel.
    for (; cell >= 0 && !(reached[cell] && !walls[cell]); cell = crossings.previous[cell]) {
        if (!walls[cell])
            continue;
        const int x = cell % world_width, y = cell / world_width;
        // Each wall on the path clears a square of side 2 * gap_reach + 1 around it, clipped to
        // the field: a gap_reach of 1 clears a 3x3 block.
        for (int v = std::max(0, y - gap_reach); v <= std::min(world_height - 1, y + gap_reach);
             ++v)
            for (int u = std::max(0, x - gap_reach); u <= std::min(world_width - 1, x + gap_reach);
                 ++u)
                walls[cell_at(u, v)] = false;
    }
}

} // namespace

void open_passages(std::vector<bool>& walls, const std::vector<bool>& wanted, int gap_reach) {
    // Crossings are computed once, so later openings change the walls but not these paths.
    const WallCrossings crossings = count_crossings(walls);
    std::vector<bool> reached;
    auto reach_from_start = [&] {
        reached.assign(world_cell_count, false);
        for (const StartPixel& start : start_pixels)
            spread(walls, reached, cell_at(start.x, start.y));
    };
    reach_from_start();

    // The border first: the cheapest of its cells, the first in scan order among equals.
    int exit = -1;
    // If the stream already reaches any border cell, no exit is opened. Otherwise the border cell
    // with the lowest count is chosen, the earliest in scan order on a tie because only a strictly
    // lower count replaces it.
    for (int cell = 0; cell < world_cell_count; ++cell) {
        if (!on_border(cell % world_width, cell / world_width) || crossings.count[cell] < 0)
            continue;
        if (reached[cell]) {
            exit = -1;
            break;
        }
        if (exit < 0 || crossings.count[cell] < crossings.count[exit])
            exit = cell;
    }
    if (exit >= 0) {
        open_path(walls, reached, crossings, exit, gap_reach);
        // The whole field is flooded again because the opened path can join large regions.
        reach_from_start();
    }
    // Each wanted cell that is free but not reached gets the path to it opened; spreading from
    // that cell then marks what the new path joined, so later wanted cells in the same region need
    // nothing more.
    for (int cell = 0; cell < world_cell_count; ++cell) {
        // Wanted cells that are walls stay walled.
        if (!wanted[cell] || reached[cell] || walls[cell])
            continue;
        open_path(walls, reached, crossings, cell, gap_reach);
        spread(walls, reached, cell);
    }
}
