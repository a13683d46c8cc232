// Rasterising the plant's shapes into cells.
#include "tools/picture_generator/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Ties round towards positive infinity: 2.5 gives 3 and -2.5 gives floor(-2.0) = -2.
CellPosition nearest_cell(Vec2 point) {
    return {static_cast<int>(std::floor(point.x + 0.5)),
            static_cast<int>(std::floor(point.y + 0.5))};
}

void for_each_line_cell(Vec2 a, Vec2 b, const CellVisitor& visit) {
    const CellPosition from = nearest_cell(a);
    const CellPosition to = nearest_cell(b);
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int step_x = from.x < to.x ? 1 : -1;
    const int step_y = from.y < to.y ? 1 : -1;
    // The error term balances the two axes; dy is negative, so a step in x adds dy and a step in y
    // adds dx.
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    visit(x, y);
    // Bresenham, but a diagonal step is split into two edge steps.
    while (x != to.x || y != to.y) {
        // doubled is computed once per pass, so both tests below can pass and the diagonal becomes
        // two visited steps. For (0,0) to (2,1): error 1, doubled 2 moves to (1,0), then to (1,1);
        // doubled 4 then moves to (2,1).
        const int doubled = 2 * error;
        // The `x != to.x` guard keeps the line from running past the end column while y still has
        // steps to take.
        if (doubled >= dy && x != to.x) {
            error += dy;
            x += step_x;
            visit(x, y);
        }
        if (doubled <= dx && y != to.y) {
            error += dx;
            y += step_y;
            visit(x, y);
        }
    }
}

void for_each_arc_cell(Vec2 centre, double radius, double from_degrees, double to_degrees,
                       const CellVisitor& visit) {
    const double span = to_degrees - from_degrees;
    // There is one chord per 20 units of degrees times radius, so each chord spans about 0.35
    // cells. For 90° at radius 40 that is 180 chords. fabs allows a negative span, and the minimum
    // of 1 keeps a zero span visiting the start cell.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(span) * radius / 20.0)));
    Vec2 previous = centre + direction_at(from_degrees) * radius;
    for (int s = 1; s <= steps; ++s) {
        const Vec2 next = centre + direction_at(from_degrees + span * s / steps) * radius;
        // Each chord starts where the last one ended, so the arc stays 4-connected. Junction cells
        // are visited twice.
        for_each_line_cell(previous, next, visit);
        previous = next;
    }
}

void for_each_disc_cell(Vec2 centre, double radius, const CellVisitor& visit) {
    const Vec2 reach{radius, radius};
    for_each_cell_where(
        centre - reach, centre + reach,
        [&](Vec2 p) { return dot(p - centre, p - centre) <= radius * radius; }, visit);
}

void for_each_tube_cell(const std::vector<Vec2>& path, double start_radius, double end_radius,
                        const CellVisitor& visit) {
    // An empty path visits nothing, and a single point draws only the start disc.
    if (path.empty())
        return;
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i)
        total += length(path[i] - path[i - 1]);
    // Discs at most half a cell apart along every segment, so that no cell is skipped.
    double travelled = 0;
    auto radius_at = [&](double along) {
        // If every point coincides the total is 0, so the start radius is used to avoid a division
        // by zero.
        return total == 0 ? start_radius
                          : start_radius + (end_radius - start_radius) * (along / total);
    };
    for_each_disc_cell(path.front(), start_radius, visit);
    for (size_t i = 1; i < path.size(); ++i) {
        const double segment = length(path[i] - path[i - 1]);
        // A segment of 1.3 gives ceil(2.6) = 3 discs at t = 1/3, 2/3 and 1, about 0.43 apart. t =
        // 0 is skipped because that disc was already drawn at the end of the previous segment.
        const int steps = std::max(1, static_cast<int>(std::ceil(segment / 0.5)));
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            for_each_disc_cell(path[i - 1] + (path[i] - path[i - 1]) * t,
                               radius_at(travelled + segment * t), visit);
        }
        // The radius is interpolated by distance along the whole path, not along each segment.
        travelled += segment;
    }
}

void for_each_cell_where(Vec2 low, Vec2 high, const std::function<bool(Vec2)>& inside,
                         const CellVisitor& visit) {
    // floor and ceil widen the box to whole cells, and both ends are inclusive.
    const int x0 = static_cast<int>(std::floor(low.x));
    const int x1 = static_cast<int>(std::ceil(high.x));
    const int y0 = static_cast<int>(std::floor(low.y));
    const int y1 = static_cast<int>(std::ceil(high.y));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (inside({static_cast<double>(x), static_cast<double>(y)}))
                visit(x, y);
}
