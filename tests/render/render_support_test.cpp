// The renderer's option parsing, frame decoding, PNG output and all-or-nothing file writes.
#include "render/frame_image.h"
#include "render/output_file.h"
#include "render/png_output.h"
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zafimu-render");
    return parse_render_options(static_cast<int>(args.size()), args.data());
}

// A scratch directory removed with its contents at the end of a test.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        char name[] = "/tmp/zafimu-render-test.XXXXXX";
        path = mkdtemp(name);
    }
    ~ScratchDir() {
        for (const std::string& entry : entries())
            unlink((path + "/" + entry).c_str());
        rmdir(path.c_str());
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }
};

RgbImage read_png(const std::string& path) {
    RgbImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        image.rgb.clear();
    return image;
}

} // namespace

TEST(RenderOptions, AcceptsTheDocumentedForms) {
    ParsedOptions parsed = parse({"--frames", "12", "--bpp", "16", "--raw", "a.raw", "--png",
                                  "a.png", "--picture-png", "p.png"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 12);
    EXPECT_EQ(parsed.options.bits_per_pixel, 16u);
    EXPECT_EQ(parsed.options.red_mask, 0xF800u); // 5-6-5 by default at 16 bits
    EXPECT_EQ(parsed.options.green_mask, 0x07E0u);
    EXPECT_EQ(parsed.options.blue_mask, 0x001Fu);
    EXPECT_EQ(parsed.options.raw_path, "a.raw");
    EXPECT_EQ(parsed.options.png_path, "a.png");
    EXPECT_EQ(parsed.options.picture_png_path, "p.png");

    parsed = parse({"--bpp", "32", "--masks", "0000ff,0xFF00,ff0000"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.red_mask, 0x0000FFu);
    EXPECT_EQ(parsed.options.blue_mask, 0xFF0000u);

    parsed = parse({"--frames=7", "--png=b.png"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 7);
    EXPECT_EQ(parsed.options.png_path, "b.png");

    parsed = parse({});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.frames, 1);
    EXPECT_EQ(parsed.options.bits_per_pixel, 32u);
    EXPECT_EQ(parsed.options.red_mask, 0xFF0000u);
}

TEST(RenderOptions, RejectsBadArgumentsWithOneLineNamingTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--bpp", "12"}, "--bpp"},
        {{"--bpp", "32", "--masks", "ff0000,ff00"}, "--masks"},
        {{"--bpp", "32", "--masks", "ff0000,ff00,zz"}, "--masks"},
        {{"--bpp", "16", "--masks", "ff0000,ff00,ff"}, "fit"},
        {{"--bpp", "32", "--masks", "ff0000,ff0000,ff"}, "overlap"},
        {{"--bpp", "8", "--masks", "e0,1c,3"}, "8 bits"},
        {{"--bpp", "32", "--masks", "ff0000,0,ff"}, "no bits"},
        {{"--png", "a.png", "b\nc"}, "'b\\x0Ac'"}, // control characters shown, still one line
        {{"--png", ""}, "--png"},
        {{"--max-frames", "0"}, "--max-frames"},
        {{"--fast"}, "--fast"},
        {{"--png=a.png", "b.png"}, "'b.png'"},       // an operand
        {{"--frames", "2", "--help=yes"}, "--help"}, // a value where none is taken
        {{"-frames", "2"}, "'-f'"},                  // one dash is for single letters
        {{"--version=2"}, "--version"},
    };
    for (const Case& c : cases) {
        ParsedOptions parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.mentions;
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(RenderOptions, VersionAndHelpEndTheParsing) {
    // What follows either is not looked at, even when it is wrong.
    ParsedOptions parsed = parse({"--version", "--bpp", "12"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.show_version);
    EXPECT_FALSE(parsed.show_help);

    parsed = parse({"--frames", "3", "--help", "--version"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.show_help);
    EXPECT_FALSE(parsed.show_version);

    parsed = parse({"--frames", "3"});
    EXPECT_FALSE(parsed.show_version);
}

TEST(FrameToImage, DecodesEachDepthBackToColours) {
    struct Case {
        uint32_t bits, red, green, blue;
        uint8_t want[3];
    };
    // Red 255, green 128, blue 64 as each format keeps it.
    const Case cases[] = {
        {8, 0, 0, 0, {255, 145, 85}},
        {16, 0xF800, 0x07E0, 0x001F, {255, 129, 65}},
        {16, 0x7C00, 0x03E0, 0x001F, {255, 131, 65}},
        {24, 0xFF0000, 0xFF00, 0xFF, {255, 128, 64}},
        {32, 0x0000FF, 0xFF00, 0xFF0000, {255, 128, 64}},
    };
    for (const Case& c : cases) {
        MemoryFrame frame(c.bits, c.red, c.green, c.blue);
        plot_particle(frame.target, frame.format, 3, 2, 255, 128, 64);
        RgbImage image = frame_to_image(frame);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        const uint8_t* pixel = image.rgb.data() + (2 * 640 + 3) * 3;
        EXPECT_EQ(pixel[0], c.want[0]) << c.bits << " bits";
        EXPECT_EQ(pixel[1], c.want[1]) << c.bits << " bits";
        EXPECT_EQ(pixel[2], c.want[2]) << c.bits << " bits";
        EXPECT_EQ(image.rgb[0] + image.rgb[1] + image.rgb[2], 0) << "black stays black";
    }
}

TEST(PictureToImage, DrawsEveryRecordInItsColour) {
    const PicturePoint white_points[] = {{10, 5}};
    const PicturePoint blue_points[] = {{639, 479}, {0, 0}};
    const PictureRecord records[] = {{1, 255, 255, 255, white_points}, {2, 0, 0, 255, blue_points}};
    const Picture picture{640, 480, 3, 2, records};
    RgbImage image = picture_to_image(picture);
    auto at = [&](int x, int y) { return image.rgb.data() + (y * 640 + x) * 3; };
    EXPECT_EQ(at(10, 5)[1], 255);
    EXPECT_EQ(at(639, 479)[2], 255);
    EXPECT_EQ(at(639, 479)[0], 0);
    EXPECT_EQ(at(0, 0)[2], 255);
    EXPECT_EQ(at(1, 0)[2], 0);
}

TEST(WritePng, RoundTripsAnAsymmetricImage) {
    ScratchDir dir;
    RgbImage image;
    image.width = 5;
    image.height = 3;
    image.rgb.assign(5 * 3 * 3, 0);
    image.rgb[0] = 255;                   // red at the top left
    image.rgb[(2 * 5 + 4) * 3 + 2] = 255; // blue at the bottom right
    std::string error;
    const std::string path = dir.path + "/image.png";
    ASSERT_TRUE(write_output_file(
        path, [&](std::FILE* stream) { return write_png(stream, image); }, error))
        << error;
    RgbImage back = read_png(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgb, image.rgb);
}

TEST(WriteOutputFile, LeavesNothingBehindWhenWritingFails) {
    ScratchDir dir;
    const std::string path = dir.path + "/frame.raw";
    std::string error;

    EXPECT_FALSE(write_output_file(
        path,
        [](std::FILE* stream) {
            std::fputs("half", stream);
            return false;
        },
        error));
    EXPECT_TRUE(dir.entries().empty());

    EXPECT_FALSE(write_output_file(
        dir.path + "/missing/frame.raw", [](std::FILE*) { return true; }, error));
    EXPECT_NE(error.find("missing/frame.raw"), std::string::npos) << error;
    EXPECT_TRUE(dir.entries().empty());
}

TEST(WriteOutputFile, ReplacesAnOldFileOnlyOnSuccess) {
    ScratchDir dir;
    const std::string path = dir.path + "/out.txt";
    std::string error;
    ASSERT_TRUE(write_output_file(
        path, [](std::FILE* stream) { return std::fputs("old", stream) >= 0; }, error));
    EXPECT_FALSE(write_output_file(
        path,
        [](std::FILE* stream) {
            std::fputs("new", stream);
            return false;
        },
        error));
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 3u);
    std::fclose(stream);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(dir.entries().size(), 1u);
}
