// The colours of the plant by role. Every colour but white is a marker palette entry, so it
// colours the particles that cross it; grey is no entry and has no effect.
#pragma once

#include "core/picture.h"

namespace plant_colours {

constexpr RgbColour leaf{0, 128, 0};                // leaf fill; dots in the disc's outer band
constexpr RgbColour leaf_shade{0, 64, 0};           // shaded side of the lower leaves
constexpr RgbColour midrib{64, 255, 64};            // leaf midribs
constexpr RgbColour petal{0, 0, 255};               // petals and buds
constexpr RgbColour petal_shade{0, 0, 192};         // shaded petal edges and bud side
constexpr RgbColour light_highlight{64, 255, 255};  // petal and bud highlights
constexpr RgbColour pink_highlight{255, 192, 192};  // petal highlights
constexpr RgbColour cyan_highlight{0, 255, 255};    // highlights of the two left flowers
constexpr RgbColour cream_highlight{255, 255, 192}; // pale highlights of the two left flowers
constexpr RgbColour mint_highlight{128, 255, 128};  // pale highlights of the right flower
constexpr RgbColour flower_centre{255, 255, 0};     // flower centres; dots in the inner disc
constexpr RgbColour bright_ring{0, 255, 0};         // rings round the centres of three flowers
constexpr RgbColour deep_ring{0, 192, 0};           // rings of the other two; bud and leaf marks
constexpr RgbColour calyx{128, 128, 0};             // bud calyxes; dots in the outer band
constexpr RgbColour calyx_shade{64, 64, 0};         // shaded part of a calyx
constexpr RgbColour bud_tip{128, 128, 255};         // a bud tip; dots between the circles
constexpr RgbColour bud_touch{128, 255, 255};       // a touch of light on a bud
constexpr RgbColour disc_violet{64, 64, 255};       // dots between the circles
constexpr RgbColour disc_pink{255, 192, 255};       // dots in the inner disc
constexpr RgbColour grey{128, 128, 128};            // pebbles under the plant; no effect

} // namespace plant_colours
