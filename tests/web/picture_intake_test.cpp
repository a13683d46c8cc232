// The image the page hands over in bands: the same picture as the whole image gives, in bands of
// at most picture_band_bytes, and images beyond the limits refused before any memory is taken.
#include "web/picture_intake.h"

#include "core/image_size_limits.h"
#include "core/picture_import.h"
#include "core/world_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// R, G, B, A bytes of an image with gradients, an edge and alpha from clear to opaque.
std::vector<uint8_t> test_image(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = static_cast<uint8_t>(x * 255 / width);
            pixel[1] = static_cast<uint8_t>(y * 255 / height);
            pixel[2] = x > width / 3 ? 200 : 30;
            pixel[3] = static_cast<uint8_t>((x + 2 * y) % 256);
        }
    }
    return rgba;
}

// The image handed over band by band, as the page's script does.
PictureImport through_intake(PictureIntake& intake, int width, int height,
                             const std::vector<uint8_t>& rgba) {
    EXPECT_EQ(intake.begin(width, height), "");
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    for (int top = 0; top < height; top += intake.band_rows()) {
        const int rows = std::min(intake.band_rows(), height - top);
        std::memcpy(intake.band(), &rgba[top * row_bytes], rows * row_bytes);
        intake.take_band(top, rows);
    }
    return intake.finish();
}

void expect_same_picture(const Picture& seen, const Picture& expected) {
    ASSERT_EQ(seen.record_count, expected.record_count);
    ASSERT_EQ(seen.point_total, expected.point_total);
    for (int r = 0; r < expected.record_count; ++r) {
        const PictureRecord& a = seen.records[r];
        const PictureRecord& b = expected.records[r];
        ASSERT_EQ(a.point_count, b.point_count) << "record " << r;
        EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << "record " << r;
        for (int p = 0; p < b.point_count; ++p)
            ASSERT_TRUE(a.points[p].x == b.points[p].x && a.points[p].y == b.points[p].y)
                << "record " << r << ", point " << p;
    }
}

TEST(PictureIntake, BandsGiveThePictureOfTheWholeImage) {
    // 4000 pixels wide: 262 rows a band, so three bands, the last of 76 rows.
    struct Case {
        int width;
        int height;
        int band_rows;
    };
    for (const Case c : {Case{4000, 600, 262}, Case{333, 251, 251}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::vector<uint8_t> rgba = test_image(c.width, c.height);
        PictureIntake intake;
        ASSERT_EQ(intake.begin(c.width, c.height), "");
        EXPECT_EQ(intake.band_rows(), c.band_rows);
        const PictureImport banded = through_intake(intake, c.width, c.height, rgba);
        const PictureImport whole = picture_from_rgba(c.width, c.height, rgba.data());
        ASSERT_EQ(banded.refusal, "");
        EXPECT_TRUE(banded.converted);
        expect_same_picture(banded.picture.view(), whole.picture.view());
        EXPECT_EQ(intake.band(), nullptr) << "the band is freed";
    }
}

// A 640x480 picture of the kind is taken exactly, with the warnings of what it breaks.
TEST(PictureIntake, PictureOfTheKindComesBackExactlyWithItsWarnings) {
    std::vector<uint8_t> rgba(size_t{world_width} * world_height * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // A white ring around the centre closes it in; one palette colour beside it.
    for (int y = 200; y <= 280; ++y) {
        for (int x = 280; x <= 360; ++x) {
            const bool ring = x == 280 || x == 360 || y == 200 || y == 280;
            const RgbColour colour = ring ? RgbColour{255, 255, 255} : marker_palette[7];
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * world_width + x) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
    PictureIntake intake;
    const PictureImport banded = through_intake(intake, world_width, world_height, rgba);
    const PictureImport whole = picture_from_rgba(world_width, world_height, rgba.data());
    EXPECT_FALSE(banded.converted);
    EXPECT_EQ(banded.warnings, whole.warnings);
    ASSERT_EQ(banded.warnings.size(), 1u);
    expect_same_picture(banded.picture.view(), whole.picture.view());
}

TEST(PictureIntake, RefusesImagesBeyondTheLimitsBeforeTakingMemory) {
    struct Case {
        int width;
        int height;
        std::string refusal;
    };
    const Case cases[] = {
        {0, 0, "the image has no pixels"},         {640, 0, "the image has no pixels"},
        {65536, 1, image_too_large(65536, 1)},     {1, 65536, image_too_large(1, 65536)},
        {65535, 763, image_too_large(65535, 763)}, // 50,003,205 pixels
        {7072, 7072, image_too_large(7072, 7072)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PictureIntake intake;
        ASSERT_EQ(intake.begin(64, 64), "");
        EXPECT_EQ(intake.begin(c.width, c.height), c.refusal);
        EXPECT_EQ(intake.band(), nullptr) << "nothing allocated, the image before dropped";
        EXPECT_EQ(intake.band_rows(), 0);
    }
    EXPECT_NE(image_too_large(7072, 7072).find("50 megapixels"), std::string::npos);
}

TEST(PictureIntake, BandsHoldAtMostTheirBytesAndAtLeastOneRow) {
    struct Case {
        int width;
        int height;
        int band_rows;
    };
    const Case cases[] = {
        {1, 5, 5},         // never more rows than the image has
        {4000, 3000, 262}, // 4 MiB of rows
        {65535, 762, 16},  // the widest image: 49,937,670 pixels, within the limit
        {1, 65535, 65535}, // the tallest image in one band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PictureIntake intake;
        ASSERT_EQ(intake.begin(c.width, c.height), "");
        EXPECT_EQ(intake.band_rows(), c.band_rows);
        EXPECT_LE(size_t{4} * c.width * c.band_rows, picture_band_bytes);
        EXPECT_NE(intake.band(), nullptr);
    }
}

} // namespace
