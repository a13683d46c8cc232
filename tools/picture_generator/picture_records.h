// Turning a finished canvas into the picture's colour records, and those into C++ source.
#pragma once

#include "tools/picture_generator/plant_canvas.h"

#include <string>
#include <vector>

struct ColourRecord {
    RgbColour colour;
    std::vector<PicturePoint> points; // row by row from the top, left to right within a row
};

// One record per colour other than black, in the order in which the colours first occur when
// the canvas is read row by row from the top, left to right.
std::vector<ColourRecord> collect_records(const PlantCanvas& canvas);

// Source that defines embedded_picture() with these records; the first line names `generator`.
std::string picture_source(const std::vector<ColourRecord>& records, const std::string& generator);
