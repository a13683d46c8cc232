// Image colours matched to the marker palette or black.
#include "core/palette_matching.h"

#include <gtest/gtest.h>

TEST(NearestPaletteLabel, EveryPaletteColourAndBlackMatchThemselves) {
    for (int entry = 0; entry < marker_palette_size; ++entry)
        EXPECT_EQ(nearest_palette_label(marker_palette[entry]), entry);
    EXPECT_EQ(nearest_palette_label({0, 0, 0}), black_label);
}

TEST(NearestPaletteLabel, DarkAndColourlessPixelsGoToBlackOrPale) {
    const struct {
        RgbColour colour;
        int label;
    } cases[] = {
        {{250, 10, 10}, 0}, // red
        {{0, 0, 250}, 4},   // blue
        {{70, 0, 0}, 18},   // dark but red: the darkest red
        {{40, 40, 40}, black_label},
        {{90, 90, 90}, black_label},
        {{128, 128, 128}, 28}, // no grey in the palette: pale lavender
        {{255, 255, 255}, 25}, // white is walls, not a marker: pale yellow
        {{224, 172, 140}, 24}, // skin: pink
        {{135, 206, 235}, 27}, // sky: pale cyan
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_palette_label(c.colour), c.label)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
}

TEST(LabelColour, GivesThePaletteEntryOrBlack) {
    EXPECT_EQ(label_colour(41).green, 64);
    EXPECT_EQ(label_colour(black_label).red, 0);
    EXPECT_EQ(label_colour(black_label).blue, 0);
}
