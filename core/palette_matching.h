// Matching image colours to the marker palette: a perceptual distance in integers, and the
// nearest of the 42 palette colours or black.
#pragma once

#include "core/picture.h"

#include <cstdint>

// The label of black in palette matches: one past the last palette entry.
constexpr int black_label = marker_palette_size;

// A colour in an opponent space, all in 1/256 units of 8-bit channels: luma (0.30 R + 0.59 G +
// 0.11 B, brightness as the eye weighs it), red against green, and yellow against blue.
struct OpponentColour {
    int32_t luma;
    int32_t red_green;
    int32_t yellow_blue;
};

OpponentColour opponent_colour(RgbColour colour);

// Squared distance in the opponent space, the hue axes weighing twice the brightness: the palette
// has no greys, and so a colourless pixel goes to black or to a pale colour rather than to a
// strong hue of its brightness.
int64_t colour_distance(const OpponentColour& a, const OpponentColour& b);

// The palette entry (0 to 41) nearest to the colour, or black_label when black is nearer than
// every entry; ties go to the lower entry, black last.
int nearest_palette_label(RgbColour colour);

// The colour a label stands for: its palette entry, or black.
RgbColour label_colour(int label);
