// Exact import of pictures of the kind, its limits and warnings, and the choice to convert.
#include "core/picture_import.h"

#include "core/picture_rules.h"
#include "tests/core/picture_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr RgbColour red{255, 0, 0};
constexpr RgbColour white{255, 255, 255};
constexpr RgbColour grey{128, 128, 128};

// A black image of world_width × world_height pixels, indexed y × world_width + x, that a test
// paints and then imports as opaque RGBA.
struct Canvas {
    std::vector<RgbColour> pixels = std::vector<RgbColour>(world_cell_count, RgbColour{0, 0, 0});
    void set(int x, int y, RgbColour c) { pixels[static_cast<size_t>(y) * world_width + x] = c; }
    // The first `count` cells in scan order from (x, y) on, in colour c.
    void run(int x, int y, long count, RgbColour c) {
        // Cells are counted in scan order, so a count longer than the rest of the row carries on
        // at the start of the next rows.
        for (long i = 0; i < count; ++i) {
            const long cell = static_cast<long>(y) * world_width + x + i;
            pixels[static_cast<size_t>(cell)] = c;
        }
    }
    // `count` cells in rows of 600 from (10, y) on, clear of the border.
    void block(int y, long count, RgbColour c) {
        // At 600 cells a row from x = 10, 18,000 cells fill 30 whole rows from y on.
        for (long i = 0; i < count; ++i)
            set(10 + static_cast<int>(i % 600), y + static_cast<int>(i / 600), c);
    }
    PictureImport import() const {
        const std::vector<uint8_t> rgba = opaque_rgba(pixels);
        return picture_from_rgba(world_width, world_height, rgba.data());
    }
};

// A substring match on any line, so a test can check wording without pinning the whole message.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The embedded picture, drawn to pixels and read back, is taken as it is: no conversion, no
// warnings, and the same records as embedded_picture().
TEST(PictureImport, TakesTheEmbeddedPlantExactly) {
    const std::vector<uint8_t> rgba = opaque_rgba(draw_picture(embedded_picture()));
    const PictureImport import = picture_from_rgba(640, 480, rgba.data());
    EXPECT_TRUE(import.refusal.empty());
    EXPECT_FALSE(import.converted);
    EXPECT_TRUE(import.warnings.empty());
    EXPECT_TRUE(same_picture(embedded_picture(), import.picture.view()));
}

// Colours that are no palette entry (the plant's grey) are allowed as a small minority.
TEST(PictureImport, AllowsAFewPixelsOfOtherColours) {
    // One red pixel plus exactly foreign_pixel_limit grey ones stays an exact import, and the grey
    // pixels become a record of their own, second in the list.
    Canvas canvas;
    canvas.set(100, 100, red);
    canvas.run(0, 300, foreign_pixel_limit, grey);
    PictureImport few = canvas.import();
    EXPECT_FALSE(few.converted);
    ASSERT_EQ(few.picture.view().record_count, 2);
    EXPECT_EQ(few.picture.view().records[1].point_count, foreign_pixel_limit);

    // One more pixel of a colour outside the palette takes the count past the limit, so the image
    // is converted instead.
    canvas.set(200, 200, {1, 2, 3});
    EXPECT_TRUE(canvas.import().converted);
}

// One extra column is enough to make the import convert, though the image is black except for one
// red pixel.
TEST(PictureImport, ConvertsPicturesOfTheKindOfAnotherSize) {
    std::vector<RgbColour> pixels(641 * 480, RgbColour{0, 0, 0});
    pixels[1000] = red;
    const std::vector<uint8_t> rgba = opaque_rgba(pixels);
    EXPECT_TRUE(picture_from_rgba(641, 480, rgba.data()).converted);
}

// 65,535 non-black pixels is the most the point total holds, so that image imports with every
// pixel; one more is refused with a message giving both counts with thousands separators, and the
// picture keeps no records.
TEST(PictureImport, RefusesMorePointsThanThePictureHolds) {
    Canvas canvas;
    canvas.run(0, 10, 65535, red);
    const PictureImport fits = canvas.import();
    EXPECT_TRUE(fits.refusal.empty());
    EXPECT_EQ(fits.picture.view().point_total, 65535);

    // Writes the same cells and one more, so exactly 65,536 are red.
    canvas.run(0, 10, 65536, red);
    const PictureImport refused = canvas.import();
    EXPECT_NE(refused.refusal.find("65,536 pixels that are not black"), std::string::npos)
        << refused.refusal;
    EXPECT_NE(refused.refusal.find("at most 65,535"), std::string::npos) << refused.refusal;
    EXPECT_EQ(refused.picture.view().record_count, 0);
}

// An image with both sides zero, or only its height zero, is refused; null pixel data is passed
// since there are no pixels to read.
TEST(PictureImport, RefusesAnImageWithoutPixels) {
    EXPECT_FALSE(picture_from_rgba(0, 0, nullptr).refusal.empty());
    EXPECT_FALSE(picture_from_rgba(5, 0, nullptr).refusal.empty());
}

// Rules 1 and 6 and the centre are warned about; the picture is kept as set-up takes it.
TEST(PictureImport, WarnsAboutRulesThatSetUpAbsorbs) {
    Canvas on_border;
    on_border.set(0, 10, red);
    Canvas many_walls;
    many_walls.block(10, 18000, white);
    Canvas closed;
    // Draws a square outline with corners (315, 235) and (325, 245): top and bottom rows from x =
    // 315 to 325, left and right columns from y = 235 to 245.
    for (int d = -5; d <= 5; ++d) {
        closed.set(315 + d + 5, 235, white);
        closed.set(315 + d + 5, 245, white);
        closed.set(315, 240 + d, white);
        closed.set(325, 240 + d, white);
    }
    const struct {
        const char* name;
        const Canvas* canvas;
        const char* says;
        PictureFault fault;
    } cases[] = {
        {"coloured pixel on the border", &on_border, "outermost rows or columns",
         PictureFault::point_on_border},
        {"18,000 white pixels", &many_walls, "18,000 white pixels", PictureFault::too_many_walls},
        {"closed ring at the centre", &closed, "close the centre in", PictureFault::centre_closed},
    };
    // Each canvas breaks a single rule that set-up can live with, so the import is neither refused
    // nor converted, gives one warning with the expected wording, and check_picture on the result
    // finds that fault and no other.
    for (const auto& c : cases) {
        const PictureImport import = c.canvas->import();
        EXPECT_TRUE(import.refusal.empty()) << c.name;
        EXPECT_FALSE(import.converted) << c.name;
        ASSERT_EQ(import.warnings.size(), 1u) << c.name;
        EXPECT_TRUE(mentions(import.warnings, c.says)) << c.name << ": " << import.warnings[0];
        const std::vector<PictureFinding> findings = check_picture(import.picture.view());
        ASSERT_EQ(findings.size(), 1u) << c.name;
        EXPECT_EQ(findings[0].fault, c.fault) << c.name;
    }
}
