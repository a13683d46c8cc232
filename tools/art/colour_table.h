// Colour tables for the 8-bit and 4-bit artwork: a table fitted to an image by median cut, the
// standard 16-colour table, and mapping pixels to their nearest entry.
#pragma once

#include "tools/art/rgb_image.h"

#include <vector>

// A table of `size` colours for the image: entry 0 is black, the rest are the mean colours of
// boxes split at the median of their widest channel. Unused entries are black.
std::vector<RgbColour> fit_colour_table(const RgbPixels& image, int size);

// The sixteen colours of the standard 4-bit table, black first and white last.
std::vector<RgbColour> standard_16_colours();

// The index of the entry nearest to the colour (squared distance; the lower index on a tie).
int nearest_entry(const std::vector<RgbColour>& table, RgbColour colour);

// Every pixel replaced by the index of its nearest entry.
IndexedPixels map_to_table(const RgbPixels& image, const std::vector<RgbColour>& table);
