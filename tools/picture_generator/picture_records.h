// Turning a finished canvas into the picture's colour records, and those into C++ source.
#pragma once

#include "core/owned_picture.h"
#include "tools/picture_generator/plant_canvas.h"

#include <string>
#include <vector>

// The canvas's records by the picture's own rule (collect_colour_records): one per colour other
// than black, in the order in which the colours first occur when the canvas is read row by row
// from the top, left to right.
std::vector<ColourRecord> collect_records(const PlantCanvas& canvas);

// Source that defines embedded_picture() with these records; the first line names `generator`.
std::string picture_source(const std::vector<ColourRecord>& records, const std::string& generator);
