// The rules a picture of the embedded kind obeys, checked on any picture: what the converter
// guarantees, what an imported picture is warned about, and what the tests and fuzzers hold.
#pragma once

#include "core/picture.h"

#include <string>
#include <vector>

// One broken rule.
enum class PictureFault {
    // Rule 1: a point lies outside the world or on its border cells, where the step respawns.
    point_on_border,
    // Rule 2: a pixel occurs twice, within a record or in two records.
    pixel_twice,
    // Rule 3: a record's points are not listed row by row from the top, left to right.
    points_out_of_order,
    // Rule 4: the records are not ordered by their first point in that scan.
    records_out_of_order,
    // Rule 5: two records share a colour, a record is black, or more than one is white.
    colours_not_distinct,
    // Rule 6: the white record has 18,000 points or more, so set-up makes no walls at all.
    too_many_walls,
    // The header disagrees with the records: size other than 640x480, a wrong total, an empty
    // record or one without points.
    header_mismatch,
    // From the four start pixels no path through cells that are not walls reaches the border.
    centre_closed,
};

struct PictureFinding {
    PictureFault fault;
    std::string detail; // one line that says where, such as "record 3 point 17 at 0,12"
};

// Every rule the picture breaks, each once, with the first place that breaks it; empty when the
// picture keeps them all. A picture may have no white record (no walls): set-up takes that.
std::vector<PictureFinding> check_picture(const Picture& picture);

// True when the stream can leave the centre: some border cell is reachable from one of the four
// start pixels by the step's moves (to any of the eight neighbours) through cells that hold no
// wall. `walls` marks the wall cells, indexed y * 640 + x.
bool centre_reaches_border(const std::vector<bool>& walls);
