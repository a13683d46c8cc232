// Fitting images into the field: exact at 640x480, every orientation, area averages, aspect,
// centring and transparency.
#include "core/image_fitter.h"

#include "core/world_geometry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// An image whose every pixel differs, so that any flip or turn shows.
RgbColour pattern(int x, int y) {
    // Each channel combines x and y in its own way, truncated to a byte, so a reversed or swapped
    // axis changes the colour that the orientation and order tests compare.
    return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3 + x / 5),
            static_cast<uint8_t>((x ^ y) & 0xFF)};
}

// Packed RGBA in row order, four bytes per pixel, which is the layout fit_rgba_image takes whole
// and ImageFitter::add_row takes one row at a time.
struct Rgba {
    int width;
    int height;
    std::vector<uint8_t> bytes;

    // Every byte starts at 255, so any pixel never set is opaque white.
    Rgba(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4, 255) {}
    void set(int x, int y, RgbColour c, uint8_t alpha = 255) {
        // The row-major offset is (y * width + x) * 4; size_t keeps the product of large images
        // from overflowing int.
        uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = alpha;
    }
};

// Fitted pixels are indexed with world_width as the row length, so x and y are field coordinates,
// not offsets inside the fitted band.
RgbColour at(const FittedImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * world_width + x];
}

bool same(RgbColour a, RgbColour b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

TEST(ImageFitter, A640x480ImageStaysAsItIs) {
    Rgba image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.set(x, y, pattern(x, y));
    // native_size reports that no scaling took place, and the loop below checks all 307,200 pixels
    // against the source.
    const FittedImage fitted = fit_rgba_image(640, 480, image.bytes.data());
    EXPECT_TRUE(fitted.native_size);
    EXPECT_EQ(fitted.left, 0);
    EXPECT_EQ(fitted.top, 0);
    EXPECT_EQ(fitted.width, 640);
    EXPECT_EQ(fitted.height, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_TRUE(same(at(fitted, x, y), pattern(x, y))) << x << "," << y;
}

// Each orientation, with the stored image sized so that it shows as 640x480: where the shown
// pixel (x, y) comes from in the stored image, written out per orientation.
TEST(ImageFitter, ShowsEachOrientationAsTheExifTagDescribes) {
    // turned selects a stored 480x640 image for the four orientations that swap axes; stored_x and
    // stored_y map a shown pixel back to the stored pixel it must come from.
    struct Case {
        ImageOrientation orientation;
        bool turned; // stored 480x640
        int (*stored_x)(int x, int y);
        int (*stored_y)(int x, int y);
    };
    // For turned_clockwise, shown (0, 0) reads stored (0, 639), the bottom-left of the 480x640
    // image, which becomes the shown top-left.
    const Case cases[] = {
        {ImageOrientation::as_stored, false, [](int x, int) { return x; },
         [](int, int y) { return y; }},
        {ImageOrientation::mirrored, false, [](int x, int) { return 639 - x; },
         [](int, int y) { return y; }},
        {ImageOrientation::upside_down, false, [](int x, int) { return 639 - x; },
         [](int, int y) { return 479 - y; }},
        {ImageOrientation::flipped, false, [](int x, int) { return x; },
         [](int, int y) { return 479 - y; }},
        {ImageOrientation::transposed, true, [](int, int y) { return y; },
         [](int x, int) { return x; }},
        {ImageOrientation::turned_clockwise, true, [](int, int y) { return y; },
         [](int x, int) { return 639 - x; }},
        {ImageOrientation::transversed, true, [](int, int y) { return 479 - y; },
         [](int x, int) { return 639 - x; }},
        {ImageOrientation::turned_anticlockwise, true, [](int, int y) { return 479 - y; },
         [](int x, int) { return x; }},
    };
    for (const Case& c : cases) {
        // Swapping the stored size for turned cases makes each one show as exactly 640x480, so
        // native_size holds and no averaging blurs the mapping being checked.
        const int width = c.turned ? 480 : 640, height = c.turned ? 640 : 480;
        Rgba stored(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                stored.set(x, y, pattern(x, y));
        const FittedImage fitted =
            fit_rgba_image(width, height, stored.bytes.data(), c.orientation);
        ASSERT_TRUE(fitted.native_size);
        // Every 7th row and 5th column keeps eight full-field cases quick while still crossing
        // both axes.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 5)
                ASSERT_TRUE(same(at(fitted, x, y), pattern(c.stored_x(x, y), c.stored_y(x, y))))
                    << "orientation " << static_cast<int>(c.orientation) << " at " << x << "," << y;
    }
}

// 1280x960 halves exactly: each fitted pixel is the rounded mean of its 2x2 block.
TEST(ImageFitter, AveragesTheAreaEachFittedPixelCovers) {
    // Red alternates 10 and 13 in a checkerboard, green is x mod 256 and blue is 255 on odd rows,
    // so each 2x2 block has a known mean.
    Rgba image(1280, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            image.set(x, y,
                      {static_cast<uint8_t>((x + y) % 2 ? 10 : 13), static_cast<uint8_t>(x % 256),
                       static_cast<uint8_t>(y & 1 ? 255 : 0)});
    // Exactly twice 640x480, so each fitted pixel covers one 2x2 source block and native_size is
    // false.
    const FittedImage fitted = fit_rgba_image(1280, 960, image.bytes.data());
    EXPECT_FALSE(fitted.native_size);
    for (int y = 0; y < 480; y += 3) {
        for (int x = 0; x < 640; x += 3) {
            const RgbColour c = at(fitted, x, y);
            // Halves round up: (10 + 13 + 10 + 13) / 4 = 11.5, (2x + 2x + 1) / 2, 255 / 2.
            EXPECT_EQ(c.red, 12) << x << "," << y;
            // At fitted x = 3 the block holds source columns 6 and 7: (6 + 7 + 6 + 7) / 4 = 6.5
            // rounds up to 7 = 2 * 3 + 1; at x = 128 the columns 256 and 257 wrap to green 0 and
            // 1, giving 1.
            EXPECT_EQ(c.green, (2 * x) % 256 + 1) << x << "," << y;
            // Each block has one even row (0) and one odd row (255): 510 / 4 = 127.5 rounds up to
            // 128.
            EXPECT_EQ(c.blue, 128) << x << "," << y;
        }
    }
}

TEST(ImageFitter, KeepsTheAspectAndCentresWithBlackAround) {
    struct Case {
        int width, height;
        int left, top, fitted_width, fitted_height;
    };
    // 100x50 scales by 6.4 to 640x320, leaving (480 - 320) / 2 = 80 black rows above; 10000x1
    // would scale below one row but keeps one, at (480 - 1) / 2 = 239 by integer division.
    const Case cases[] = {
        {100, 50, 0, 80, 640, 320},   // wide: bands above and below
        {300, 600, 200, 0, 240, 480}, // tall: bands left and right
        {1, 1, 80, 0, 480, 480},      // square
        {10000, 1, 0, 239, 640, 1},   // a line still covers one row
        {4000, 3000, 0, 0, 640, 480}, // same aspect
    };
    for (const Case& c : cases) {
        Rgba image(c.width, c.height);
        // Green and blue stay at 255 from the constructor, so only the red byte tells covered
        // pixels (200) from the black border (0).
        for (size_t i = 0; i < image.bytes.size(); i += 4)
            image.bytes[i] = 200; // red, opaque
        const FittedImage fitted = fit_rgba_image(c.width, c.height, image.bytes.data());
        EXPECT_EQ(fitted.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.width, c.fitted_width) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.height, c.fitted_height) << c.width << "x" << c.height;
        // Counting red == 200 checks that the covered area is exactly fitted_width x fitted_height
        // and, with the per-pixel check, that every pixel outside it is black.
        int covered = 0;
        for (const RgbColour& pixel : fitted.pixels) {
            covered += pixel.red == 200;
            EXPECT_TRUE(pixel.red == 200 || pixel.red == 0);
        }
        EXPECT_EQ(covered, c.fitted_width * c.fitted_height) << c.width << "x" << c.height;
        // The first and last covered pixels pin both edges of the band against an off-by-one in
        // its position or size.
        EXPECT_EQ(at(fitted, c.left, c.top).red, 200);
        EXPECT_EQ(at(fitted, c.left + c.fitted_width - 1, c.top + c.fitted_height - 1).red, 200);
    }
}

// A tiny image grows into blocks: 2x1 pixels become two 320x320 squares below a black band.
TEST(ImageFitter, EnlargesSmallImagesIntoBlocks) {
    Rgba image(2, 1);
    image.set(0, 0, {255, 0, 0});
    image.set(1, 0, {0, 0, 255});
    // 2x1 has a 2:1 aspect, so it fits as 640x320 with (480 - 320) / 2 = 80 rows above, and each
    // source pixel fills columns 0..319 or 320..639 over rows 80..399.
    const FittedImage fitted = fit_rgba_image(2, 1, image.bytes.data());
    EXPECT_EQ(fitted.top, 80);
    EXPECT_TRUE(same(at(fitted, 0, 80), {255, 0, 0}));
    EXPECT_TRUE(same(at(fitted, 319, 399), {255, 0, 0}));
    EXPECT_TRUE(same(at(fitted, 320, 80), {0, 0, 255}));
    EXPECT_TRUE(same(at(fitted, 639, 399), {0, 0, 255}));
    // Row 79 is the last row of the black band above the image.
    EXPECT_TRUE(same(at(fitted, 0, 79), {0, 0, 0}));
}

TEST(ImageFitter, CompositesTransparencyOntoBlack) {
    Rgba image(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.set(x, y, {255, 255, 255},
                      static_cast<uint8_t>(x % 3 == 0   ? 0
                                           : x % 3 == 1 ? 128
                                                        : 255));
    const FittedImage fitted = fit_rgba_image(640, 480, image.bytes.data());
    EXPECT_TRUE(same(at(fitted, 0, 5), {0, 0, 0}));
    EXPECT_TRUE(same(at(fitted, 1, 5), {128, 128, 128}));
    EXPECT_TRUE(same(at(fitted, 2, 5), {255, 255, 255}));
}

// Rows may come in any order; a decoder hands over rows as they are ready.
TEST(ImageFitter, RowsInAnyOrderGiveTheSameImage) {
    // An odd size gives no whole scale factor, and alpha x * y truncated to a byte varies the
    // transparency, so averaging and blending both depend on every row.
    Rgba image(333, 251);
    for (int y = 0; y < 251; ++y)
        for (int x = 0; x < 333; ++x)
            image.set(x, y, pattern(x, y), static_cast<uint8_t>(x * y));
    const FittedImage in_order = fit_rgba_image(333, 251, image.bytes.data());
    ImageFitter fitter(333, 251);
    // Even rows from the bottom up first, then the odd rows, so no row arrives in order but each
    // arrives exactly once.
    for (int y = 250; y >= 0; y -= 2)
        fitter.add_row(y, &image.bytes[static_cast<size_t>(y) * 333 * 4]);
    for (int y = 249; y >= 0; y -= 2)
        fitter.add_row(y, &image.bytes[static_cast<size_t>(y) * 333 * 4]);
    // fitted() is called only after all 251 rows have been added.
    const FittedImage backwards = fitter.fitted();
    for (size_t i = 0; i < in_order.pixels.size(); ++i)
        ASSERT_TRUE(same(in_order.pixels[i], backwards.pixels[i])) << i;
}

// The seven passes of an interlaced PNG, each row's pixels handed over apart, make the same
// image as whole rows.
TEST(ImageFitter, PixelsInInterlacedPassesGiveTheSameImage) {
    const int width = 301, height = 203;
    Rgba image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, pattern(x, y), static_cast<uint8_t>(255 - x));
    const FittedImage whole = fit_rgba_image(width, height, image.bytes.data());

    // The seven Adam7 passes of the PNG standard; each pass row carries only the columns from its
    // first column onwards in steps of its column step.
    const int passes[7][4] = {// first row, row step, first column, column step
                              {0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                              {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
    // The turned fitter checks that an orientation still holds when pixels come in pieces; upright
    // checks the plain case against whole rows.
    ImageFitter fitter(width, height, ImageOrientation::turned_clockwise);
    ImageFitter upright(width, height);
    for (const auto& pass : passes) {
        for (int y = pass[0]; y < height; y += pass[1]) {
            std::vector<uint8_t> pixels;
            int count = 0;
            // count is the number of columns the pass covers in this row: for width 301 and the
            // first pass (start 0, step 8), columns 0..296 give 38.
            for (int x = pass[2]; x < width; x += pass[3], ++count) {
                const uint8_t* p = &image.bytes[(static_cast<size_t>(y) * width + x) * 4];
                pixels.insert(pixels.end(), p, p + 4);
            }
            // add_pixels takes the row, first column, column step, pixel count and the packed RGBA
            // bytes of just those pixels.
            upright.add_pixels(y, pass[2], pass[3], count, pixels.data());
            fitter.add_pixels(y, pass[2], pass[3], count, pixels.data());
        }
    }
    const FittedImage passed = upright.fitted();
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        ASSERT_TRUE(same(whole.pixels[i], passed.pixels[i])) << i;
    const FittedImage turned = fitter.fitted();
    const FittedImage turned_whole =
        fit_rgba_image(width, height, image.bytes.data(), ImageOrientation::turned_clockwise);
    for (size_t i = 0; i < turned.pixels.size(); ++i)
        ASSERT_TRUE(same(turned.pixels[i], turned_whole.pixels[i])) << i;
}
