// The plant: a broken double circle at the centre, branch channels with leaves, five open
// flowers and three buds, drawn deterministically onto a canvas.
#pragma once

#include "tools/picture_generator/plant_canvas.h"

// Draws the whole plant onto an empty canvas.
void draw_plant(PlantCanvas& canvas);
