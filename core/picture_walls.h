// Walls of a converted picture: the outlines between its areas, broken into dashes, and gaps
// wherever walls would still keep the stream from the border or from coloured cells.
#pragma once

#include "core/picture_areas.h"

#include <vector>

// Cells a converted picture leaves empty: the border cells, where the step respawns, and the
// 5x5 block around the centre, so the stream starts along the radial drift.
bool kept_clear(int x, int y);

// Adds to `walls` (indexed y * 640 + x) the outlines between areas, outline by outline, the
// most telling first: the greater the contrast between the two areas' colours and the larger
// the smaller of them, the earlier. Walls lie on the darker side of an outline, no two meet only
// at a corner (a particle would slip between them), and at most `budget` cells are added.
// Outlines against the margin make no walls.
void add_outline_walls(std::vector<bool>& walls, const AreaMap& map, int budget);

// Breaks every run of walls into dashes: along each connected run, counted from its first cell
// in scan order, `period - gap` cells stay and `gap` are cleared, so no outline is closed.
void dash_walls(std::vector<bool>& walls, int period, int gap);

// Opens gaps in the walls until the stream can reach the border from the start pixels, and
// every cell marked in `wanted`, by the step's moves. Each gap follows a path that crosses the
// fewest walls from where the stream already reaches, and clears every wall within `gap_reach`
// cells of the path's wall cells.
void open_passages(std::vector<bool>& walls, const std::vector<bool>& wanted, int gap_reach);
