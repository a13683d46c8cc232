// The 42 marker colours: seven groups of red, yellow, green, cyan, blue and magenta, each group
// with its own high and low channel value.
#include "core/picture.h"

namespace {

constexpr MarkerPalette make_marker_palette() {
    constexpr uint8_t group_levels[7][2] = {{255, 0},   {192, 0},   {128, 0}, {64, 0},
                                            {255, 192}, {255, 128}, {255, 64}};
    // Which channels each hue lights: red, green, blue.
    constexpr bool hue_channels[6][3] = {{true, false, false}, {true, true, false},
                                         {false, true, false}, {false, true, true},
                                         {false, false, true}, {true, false, true}};
    MarkerPalette palette{};
    for (int group = 0; group < 7; ++group) {
        for (int hue = 0; hue < 6; ++hue) {
            auto level = [&](int channel) {
                return hue_channels[hue][channel] ? group_levels[group][0] : group_levels[group][1];
            };
            palette[group * 6 + hue] = {level(0), level(1), level(2)};
        }
    }
    return palette;
}

} // namespace

const MarkerPalette marker_palette = make_marker_palette();
