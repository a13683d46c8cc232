// The colour triple every part of the program shares: 8-bit red, green and blue.
#pragma once

#include <cstdint>

struct RgbColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
