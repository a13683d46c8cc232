// Rasterising the plant's shapes into cells. Cell (x, y) covers the point (x, y).
#pragma once

#include "tools/picture_generator/geometry.h"

#include <functional>
#include <vector>

using CellVisitor = std::function<void(int x, int y)>;

struct CellPosition {
    int x;
    int y;
};

// The nearest cell to a point.
CellPosition nearest_cell(Vec2 point);

// The cells of a line from a to b, 4-connected: every cell after the first shares an edge with
// the one before it, so the line has no corner-only steps to slip through.
void for_each_line_cell(Vec2 a, Vec2 b, const CellVisitor& visit);

// A 4-connected arc of a circle from `from_degrees` to `to_degrees` (clockwise on the screen).
void for_each_arc_cell(Vec2 centre, double radius, double from_degrees, double to_degrees,
                       const CellVisitor& visit);

// Every cell whose point lies within `radius` of `centre`.
void for_each_disc_cell(Vec2 centre, double radius, const CellVisitor& visit);

// Every cell within a radius of the polyline `path`; the radius runs linearly along it from
// `start_radius` to `end_radius`. Cells may be visited more than once.
void for_each_tube_cell(const std::vector<Vec2>& path, double start_radius, double end_radius,
                        const CellVisitor& visit);

// Every cell in the box from `low` to `high` whose point satisfies `inside`.
void for_each_cell_where(Vec2 low, Vec2 high, const std::function<bool(Vec2)>& inside,
                         const CellVisitor& visit);
