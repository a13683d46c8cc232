// Size of the world grid and the coordinate rules shared by the whole simulation.
#pragma once

#include <cstdint>

constexpr int world_width = 640;
constexpr int world_height = 480;
constexpr int world_cell_count = world_width * world_height; // 307200
constexpr int centre_x = 320;
constexpr int centre_y = 240;

// Grids are stored column by column: the 480 cells of column 0 come first.
constexpr int cell_index(int x, int y) {
    return x * world_height + y;
}

// Folds any signed 16-bit column into 0..639 (floored modulo).
constexpr int16_t wrap_x(int16_t x) {
    int value = x;
    if (value < 0)
        value = (world_width - 1) - ((world_width - 1 - value) % world_width);
    if (value >= world_width)
        value %= world_width;
    return static_cast<int16_t>(value);
}

// Folds any signed 16-bit row into 0..479 (floored modulo).
constexpr int16_t wrap_y(int16_t y) {
    int value = y;
    if (value < 0)
        value = (world_height - 1) - ((world_height - 1 - value) % world_height);
    if (value >= world_height)
        value %= world_height;
    return static_cast<int16_t>(value);
}
