// The renderer's options for animated output: ranges, the GIF's depth and the stream format.
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the program name in front, as argv has it, so the parser sees the given words from its
// first argument on; the vector is a copy, so the caller's list stays as written.
ParsedOptions parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zafimu-render");
    return parse_render_options(static_cast<int>(arguments.size()), arguments.data());
}

// No --bpp is given here, so the 8 bits checked last come from --gif alone, and --from 101 is
// accepted because it lies inside the 300 frames.
TEST(AnimationOptions, ReadsTheRangeAndOutputs) {
    const ParsedOptions parsed = parse({"--frames", "300", "--from", "101", "--every", "2", "--gif",
                                        "a.gif", "--gif-delay", "4", "--stream", "y4m"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.first_frame, 101);
    EXPECT_EQ(parsed.options.every, 2);
    EXPECT_EQ(parsed.options.gif_path, "a.gif");
    EXPECT_EQ(parsed.options.gif_delay_cs, 4);
    EXPECT_TRUE(parsed.options.stream);
    EXPECT_TRUE(parsed.options.stream_y4m);
    EXPECT_EQ(parsed.options.bits_per_pixel, 8u) << "--gif renders at 8 bits";
}

// Both the separate and the "=" form are read; of the values tried, 3 and 8 pass while 0, 9, a
// negative, a word and an empty value are all refused.
TEST(AnimationOptions, ReadsTheScale) {
    EXPECT_EQ(parse({}).options.scale, 1);
    EXPECT_EQ(parse({"--scale", "3", "--gif", "a.gif"}).options.scale, 3);
    EXPECT_EQ(parse({"--scale=8"}).options.scale, 8);
    for (const char* bad : {"0", "9", "-2", "auto", ""})
        EXPECT_FALSE(parse({"--scale", bad}).ok) << bad;
}

// A raw stream does not force a depth: the 16 bits asked for stay, and the red mask is the top
// five bits of the 16-bit pixel.
TEST(AnimationOptions, StreamKeepsTheChosenDepth) {
    const ParsedOptions parsed = parse({"--frames", "5", "--bpp", "16", "--stream", "raw"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.bits_per_pixel, 16u);
    EXPECT_FALSE(parsed.options.stream_y4m);
    EXPECT_EQ(parsed.options.red_mask, 0xF800u);
}

// Each list must fail with a message: a start past the last frame, a start of 0, a step of 0, a
// GIF with a depth other than 8 in either order, a delay of 0 or one past 65535, an unknown stream
// format, and a stream together with --find-frame.
TEST(AnimationOptions, RefusesWhatCannotWork) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frames", "10", "--from", "11", "--gif", "a.gif"},
        {"--frames", "10", "--from", "0", "--stream", "raw"},
        {"--every", "0"},
        {"--gif", "a.gif", "--bpp", "32"},
        {"--bpp", "24", "--gif", "a.gif"},
        {"--gif-delay", "0"},
        {"--gif-delay", "65536"},
        {"--stream", "mp4"},
        {"--stream", "raw", "--find-frame", "x.raw"},
    };
    for (const auto& arguments : bad) {
        const ParsedOptions parsed = parse(arguments);
        EXPECT_FALSE(parsed.ok) << arguments[0] << " " << arguments[1];
        EXPECT_FALSE(parsed.error.empty());
    }
}

} // namespace
