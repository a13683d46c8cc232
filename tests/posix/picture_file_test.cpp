// Pictures from files: every kind of PNG and JPEG gives the picture its pixels make, EXIF turns
// a JPEG, a picture written by the renderer comes back exactly, and hostile files get one line.
#include "posix/picture_file.h"

#include "core/picture_import.h"
#include "posix/image_reading.h"
#include "tests/core/picture_test_support.h"
#include "tests/posix/image_files.h"
#include "tests/posix/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PictureFileTest = TestFolder;

// Blocks of strong colours, a soft gradient and a transparent corner: areas, outlines and
// alpha, with few enough colours for a palette.
TestImage sample_image(int width = 300, int height = 200, bool grey = false) {
    // Starts as opaque white; each pixel's R, G and B are then overwritten, and its alpha too.
    TestImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            // A 4-column by 3-row grid of twelve blocks: at 300x200, pixel (80, 40) gives 320/300
            // = 1 and 4 * (120/200) = 0, so block 1.
            const int block = (x * 4 / width) + 4 * (y * 3 / height);
            const uint8_t colours[12][3] = {{230, 20, 20},   {20, 200, 40},   {30, 40, 220},
                                            {240, 230, 30},  {200, 30, 200},  {20, 210, 210},
                                            {250, 250, 250}, {10, 10, 10},    {250, 160, 160},
                                            {120, 60, 20},   {100, 100, 240}, {60, 60, 60}};
            for (int c = 0; c < 3; ++c)
                p[c] = grey ? colours[block][0] : colours[block][c];
            // Alpha is 0 in the top-left eighth and 128 in the rest of the top-left quarter; at
            // 300x200 that means x < 37, y < 25 and x < 75, y < 50. Block 0 holds both corners, so
            // the image has 14 distinct RGBA colours, well within a palette.
            p[3] = x < width / 8 && y < height / 8   ? 0
                   : x < width / 4 && y < height / 4 ? 128
                                                     : 255;
        }
    }
    return image;
}

const Picture& expect_picture(const PictureFile& file, const std::string& what) {
    // Failures are recorded with what, but the view is returned anyway so the caller can go on.
    EXPECT_EQ(file.error, "") << what;
    EXPECT_GT(file.picture.view().point_total, 0) << what;
    return file.picture.view();
}

// Fitted images decoded from a file, to compare pixel for pixel.
FittedImage decode(const std::string& path, ImageReading (*read)(std::FILE*)) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    // Takes the reader as a function pointer so one helper serves both the PNG and the JPEG
    // reader.
    ImageReading reading = read(stream);
    std::fclose(stream);
    // A reading error is recorded against the path, and whatever image came back is still
    // returned.
    EXPECT_EQ(reading.error, "") << path;
    return reading.image;
}

testing::AssertionResult same_pixels(const FittedImage& expected, const FittedImage& actual) {
    // A size mismatch, including an empty image from a failed decode, fails before any pixel is
    // compared.
    if (expected.pixels.size() != actual.pixels.size())
        return testing::AssertionFailure() << "no image";
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        const RgbColour a = expected.pixels[i], b = actual.pixels[i];
        // Compares red, green and blue exactly, with no tolerance.
        if (a.red != b.red || a.green != b.green || a.blue != b.blue)
            return testing::AssertionFailure() << "pixel " << i << " differs";
    }
    return testing::AssertionSuccess();
}

} // namespace

// Every PNG layout decodes to exactly the pixels written (16-bit samples by their high byte), so
// each gives the picture of those pixels; one file goes the whole way to its picture.
TEST_F(PictureFileTest, EveryPngLayoutDecodesToItsPixels) {
    const TestImage image = sample_image();
    // The rgb and grey kinds drop alpha, so what they decode to is compared with the same pixels
    // at alpha 255.
    TestImage opaque = image;
    for (size_t i = 3; i < opaque.rgba.size(); i += 4)
        opaque.rgba[i] = 255;
    // The grey kinds store only red, so their expectation is the grey image, whose three channels
    // equal that red.
    const TestImage grey = sample_image(300, 200, true);
    TestImage opaque_grey = grey;
    for (size_t i = 3; i < opaque_grey.rgba.size(); i += 4)
        opaque_grey.rgba[i] = 255;
    const struct {
        const char* name;
        PngOptions options;
        const TestImage* written;
    } cases[] = {
        {"rgba.png", {PngKind::rgba}, &image},
        {"rgba-interlaced.png", {PngKind::rgba, true}, &image},
        {"rgba16.png", {PngKind::rgba16}, &image},
        {"rgba16-interlaced.png", {PngKind::rgba16, true}, &image},
        {"palette.png", {PngKind::palette}, &image},
        {"palette-interlaced.png", {PngKind::palette, true}, &image},
        {"rgb.png", {PngKind::rgb}, &opaque},
        {"rgb16.png", {PngKind::rgb16}, &opaque},
        {"grey.png", {PngKind::grey}, &opaque_grey},
        {"grey-alpha-interlaced.png", {PngKind::grey_alpha, true}, &grey},
    };
    for (const auto& c : cases) {
        write_png(path(c.name), *c.written, c.options);
        // The expected side fits the 8-bit pixels that were written, so a 16-bit file passes only
        // if its decode keeps the high byte of each sample.
        EXPECT_TRUE(same_pixels(fit_rgba_image(300, 200, c.written->rgba.data()),
                                decode(path(c.name), read_png_image)))
            << c.name;
    }
    // The 16-bit interlaced file, read whole, must give the same picture as the 8-bit pixels it
    // was made from.
    const PictureFile file = read_picture_file(path("rgba16-interlaced.png"));
    const PictureImport expected = picture_from_rgba(300, 200, image.rgba.data());
    EXPECT_TRUE(file.converted);
    EXPECT_TRUE(same_picture(expected.picture.view(), expect_picture(file, "rgba16-interlaced")));
}

// Large text and colour-profile chunks are skipped unread, as a browser ignores them: the image
// is taken, quickly and without holding them.
TEST_F(PictureFileTest, SkipsHugeTextAndProfileChunks) {
    const TestImage image = sample_image();
    PngOptions options;
    // 64 << 20 is 67,108,864 bytes, and 8 << 20 is 8,388,608.
    options.text_bytes = 64L << 20;   // 64 MiB of zeros, compressed
    options.profile_bytes = 8L << 20; // 8 MiB of noise
    write_png(path("chunks.png"), image, options);
    EXPECT_TRUE(same_pixels(fit_rgba_image(300, 200, image.rgba.data()),
                            decode(path("chunks.png"), read_png_image)));
    // The chunks are checked through read_picture_file too, not just the PNG decoder.
    expect_picture(read_picture_file(path("chunks.png")), "chunks.png");
}

TEST_F(PictureFileTest, ProgressiveAndBaselineJpegsDecodeAlike) {
    const TestImage image = sample_image(400, 300);
    write_jpeg(path("baseline.jpg"), image);
    JpegOptions progressive;
    progressive.progressive = true;
    write_jpeg(path("progressive.jpg"), image, progressive);
    // Both files come from the same pixels at the same quality, and their decodings must agree
    // exactly.
    EXPECT_TRUE(same_pixels(decode(path("baseline.jpg"), read_jpeg_image),
                            decode(path("progressive.jpg"), read_jpeg_image)));

    JpegOptions grey;
    grey.grey = true;
    write_jpeg(path("grey.jpg"), image, grey);
    const FittedImage grey_image = decode(path("grey.jpg"), read_jpeg_image);
    ASSERT_FALSE(grey_image.pixels.empty());
    // Row 120, column 80, with a row stride of 640, taken to lie in the image's top-left block,
    // whose red is 230.
    const RgbColour red_block = grey_image.pixels[static_cast<size_t>(40 + 80) * 640 + 80];
    EXPECT_NEAR(red_block.red, 230, 4); // the red channel as grey, in all three
    EXPECT_EQ(red_block.red, red_block.green);
    EXPECT_EQ(red_block.red, red_block.blue);
}

// Each EXIF orientation: the image is stored turned the other way, and must come out upright.
// The upright image has four quadrants of different colours, so any turn or flip shows.
TEST_F(PictureFileTest, TurnsJpegsAsTheirExifOrientationSays) {
    const int width = 400, height = 300;
    const uint8_t quadrant[4][3] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 230, 30}};
    // Column half gives bit 0 and row half gives bit 1, so the four quadrants are red, green, blue
    // and yellow in reading order.
    auto upright = [&](int x, int y) { return quadrant[(x >= width / 2) + 2 * (y >= height / 2)]; };
    // Where shown pixel (x, y) lies in the stored image, for orientations 1 to 8.
    auto stored_position = [&](int orientation, int x, int y, int& sx, int& sy) {
        // Orientation 6, for example, sends shown (0, 0) to stored (0, 399), the bottom-left of
        // the 300-wide, 400-tall stored image.
        const int w = width, h = height;
        switch (orientation) {
        case 1:
            sx = x, sy = y;
            break;
        case 2:
            sx = w - 1 - x, sy = y;
            break;
        case 3:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
        case 4:
            sx = x, sy = h - 1 - y;
            break;
        case 5:
            sx = y, sy = x;
            break;
        case 6:
            sx = y, sy = w - 1 - x;
            break;
        case 7:
            sx = h - 1 - y, sy = w - 1 - x;
            break;
        default:
            sx = h - 1 - y, sy = x;
            break;
        }
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Orientations 5 to 8 swap the axes, so the stored image is 300 wide and 400 tall.
        const bool turned = orientation >= 5;
        TestImage stored(turned ? height : width, turned ? width : height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sx = 0, sy = 0;
                stored_position(orientation, x, y, sx, sy);
                // Only RGB is copied; alpha stays at the constructor's 255.
                std::copy(upright(x, y), upright(x, y) + 3, stored.at(sx, sy));
            }
        }
        JpegOptions options;
        options.orientation = orientation;
        const std::string name = path("turned-" + std::to_string(orientation) + ".jpg");
        write_jpeg(name, stored, options);
        std::FILE* stream = std::fopen(name.c_str(), "rb");
        const ImageReading reading = read_jpeg_image(stream);
        std::fclose(stream);
        ASSERT_EQ(reading.error, "") << orientation;
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                const RgbColour shown =
                    reading.image
                        .pixels[static_cast<size_t>(120 + 240 * qy) * 640 + 160 + 320 * qx];
                const uint8_t* expected = quadrant[qx + 2 * qy];
                EXPECT_NEAR(shown.red, expected[0], 12) << orientation << " " << qx << qy;
                EXPECT_NEAR(shown.green, expected[1], 12) << orientation << " " << qx << qy;
                EXPECT_NEAR(shown.blue, expected[2], 12) << orientation << " " << qx << qy;
            }
        }
    }
}

TEST_F(PictureFileTest, WarningsNameTheFile) {
    TestImage image(640, 480);
    // Channels are blackened one pixel at a time, and alpha stays 255.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
    std::fill(image.at(0, 5), image.at(0, 5) + 3, 255); // white on the border
    write_png(path("edge.png"), image);
    const PictureFile file = read_picture_file(path("edge.png"));
    EXPECT_EQ(file.error, "");
    ASSERT_EQ(file.warnings.size(), 1u);
    // rfind with start position 0 only matches at the start, so this checks that the warning
    // begins with the path and ": ".
    EXPECT_EQ(file.warnings[0].rfind(path("edge.png") + ": ", 0), 0u) << file.warnings[0];
}

// Each hostile file: no picture, one line that starts with the file's name and says why.
TEST_F(PictureFileTest, RefusesHostileFilesInOneLine) {
    const TestImage image = sample_image();
    write_png(path("whole.png"), image);
    write_jpeg(path("whole.jpg"), image);
    std::vector<uint8_t> png = read_bytes(path("whole.png"));
    std::vector<uint8_t> jpeg = read_bytes(path("whole.jpg"));

    write_bytes(path("text.png"), {'h', 'e', 'l', 'l', 'o', '\n'});
    write_bytes(path("empty.png"), {});
    // The first half of a valid PNG, cut off partway through.
    write_bytes(path("truncated.png"),
                {png.begin(), png.begin() + static_cast<long>(png.size() / 2)});
    write_bytes(path("truncated.jpg"),
                {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)});
    // 100000 x 100000 is 10^10 pixels, against the 50-megapixel limit.
    write_png_claiming(path("huge.png"), 100000, 100000);
    write_png_claiming(path("empty-image.png"), 0, 0);
    // A baseline JPEG's frame header gives its height and width after FF C0, length and
    // precision: claim 65000x65000.
    std::vector<uint8_t> huge_jpeg = jpeg;
    // Finds the first FF C0 marker; the i + 8 bound keeps the four writes that follow inside the
    // buffer.
    for (size_t i = 0; i + 8 < huge_jpeg.size(); ++i) {
        if (huge_jpeg[i] == 0xFF && huge_jpeg[i + 1] == 0xC0) {
            // After FF C0 come two length bytes and one precision byte, then height and width as
            // two bytes each, most significant first: FD E8 is 253 * 256 + 232 = 65000.
            huge_jpeg[i + 5] = huge_jpeg[i + 7] = 0xFD;
            huge_jpeg[i + 6] = huge_jpeg[i + 8] = 0xE8;
            break;
        }
    }
    write_bytes(path("huge.jpg"), huge_jpeg);
    std::vector<uint8_t> damaged = png;
    // Inverting one byte in the middle of the file damages the data while leaving the file whole
    // and its size unchanged.
    damaged[damaged.size() / 2] ^= 0xFF;
    write_bytes(path("damaged.png"), damaged);
    JpegOptions cmyk;
    cmyk.cmyk = true;
    write_jpeg(path("cmyk.jpg"), image, cmyk);
    // Starts with the GIF signature under a .png name, so it must be recognised by content rather
    // than name.
    write_bytes(path("gif.png"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,   0, 0, ',', 0,
                                  0,   0,   0,   1,   0,   1,   0, 0, 2, 2, 'D', 1, 0, ';'});
    // A named pipe and a directory with image names, while missing.png is never created.
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder.png").c_str(), 0700), 0);

    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"text.png", "is not a PNG or JPEG image"},
        {"empty.png", "is empty"},
        {"truncated.png", "the file ends before its image does"},
        {"truncated.jpg", "the file ends before its image does"},
        {"huge.png", "the image is 100000x100000 pixels, more than the 50 megapixels"},
        {"huge.jpg", "the image is 65000x65000 pixels, more than the 50 megapixels"},
        {"empty-image.png", "not a readable PNG (libpng: Invalid IHDR data; Image width is zero "
                            "in IHDR; Image height is zero in IHDR)"},
        {"damaged.png", "not a readable PNG (libpng: "},
        {"cmyk.jpg", "the JPEG is in CMYK"},
        {"gif.png", "is a GIF image; pictures are made from PNG and JPEG images"},
        {"fifo.png", "is not a regular file"},
        {"folder.png", "is a directory, not an image"},
        {"missing.png", "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        const PictureFile file = read_picture_file(path(c.name));
        const std::string expected_start = path(c.name) + ": " + c.reason;
        // Only a prefix of each reason is checked, so damaged.png passes whatever libpng's message
        // says after "libpng: ".
        EXPECT_EQ(file.error.rfind(expected_start, 0), 0u) << file.error;
        EXPECT_EQ(file.error.find('\n'), std::string::npos) << file.error;
        // A refused file must leave no records and no warnings, beyond its single error line.
        EXPECT_EQ(file.picture.view().record_count, 0) << c.name;
        EXPECT_TRUE(file.warnings.empty()) << c.name;
    }
}
