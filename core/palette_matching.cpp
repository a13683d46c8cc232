// The opponent space and the nearest palette colour.
#include "core/palette_matching.h"

#include <array>

namespace {

// The palette's colours and black, in the opponent space, computed once.
const std::array<OpponentColour, marker_palette_size + 1>& label_colours() {
    // The function-local static is built once, on first use; its entry for each label from 0 to
    // marker_palette_size is that label's colour in the opponent space.
    static const std::array<OpponentColour, marker_palette_size + 1> colours = [] {
        std::array<OpponentColour, marker_palette_size + 1> table{};
        for (int label = 0; label <= marker_palette_size; ++label)
            table[label] = opponent_colour(label_colour(label));
        return table;
    }();
    return colours;
}

} // namespace

OpponentColour opponent_colour(RgbColour colour) {
    const int32_t red = colour.red, green = colour.green, blue = colour.blue;
    // The luma weights add up to 256; white gives luma 65,280 and both opponent terms 0, as every
    // grey does.
    return {77 * red + 150 * green + 29 * blue, 256 * (red - green),
            128 * (red + green - 2 * blue)};
}

int64_t colour_distance(const OpponentColour& a, const OpponentColour& b) {
    const int64_t luma = a.luma - b.luma;
    const int64_t red_green = a.red_green - b.red_green;
    const int64_t yellow_blue = a.yellow_blue - b.yellow_blue;
    // Differences in the red-green and yellow-blue terms count twice as much as differences in
    // luma.
    return luma * luma + 2 * (red_green * red_green + yellow_blue * yellow_blue);
}

int nearest_palette_label(RgbColour colour) {
    const OpponentColour target = opponent_colour(colour);
    const auto& table = label_colours();
    int best = 0;
    // Starting from label 0 and replacing only on a strictly smaller distance keeps the lowest
    // label of any tie.
    int64_t best_distance = colour_distance(target, table[0]);
    for (int label = 1; label <= marker_palette_size; ++label) {
        const int64_t distance = colour_distance(target, table[label]);
        if (distance < best_distance) {
            best = label;
            best_distance = distance;
        }
    }
    return best;
}

RgbColour label_colour(int label) {
    // black_label maps to black; every other label indexes the marker palette directly.
    return label == black_label ? RgbColour{0, 0, 0} : marker_palette[label];
}
