// The renderer's command line: what each option reads into, and one table of the command lines
// it refuses, each with the word its one-line message must hold.
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ParsedCommandLine<RenderOptions> parse(std::vector<const char*> arguments) {
    // argv[0] is the program name, so the vector holds only what follows it, and data() gives the
    // argv-shaped array.
    arguments.insert(arguments.begin(), "zafimu-render");
    return parse_render_options(static_cast<int>(arguments.size()), arguments.data());
}

} // namespace

TEST(RenderOptions, AcceptsTheDocumentedForms) {
    ParsedCommandLine<RenderOptions> parsed =
        parse({"--frames", "12", "--bpp", "16", "--raw", "a.raw", "--png", "a.png", "--picture-png",
               "p.png"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 12);
    EXPECT_EQ(parsed.options.bits_per_pixel, 16u);
    EXPECT_EQ(parsed.options.red_mask, 0xF800u); // 5-6-5 by default at 16 bits
    EXPECT_EQ(parsed.options.green_mask, 0x07E0u);
    EXPECT_EQ(parsed.options.blue_mask, 0x001Fu);
    EXPECT_EQ(parsed.options.raw_path, "a.raw");
    EXPECT_EQ(parsed.options.png_path, "a.png");
    EXPECT_EQ(parsed.options.picture_png_path, "p.png");

    // Masks are hex with or without 0x, in either case, read in red, green, blue order: 0000ff is
    // red here and ff0000 is blue.
    parsed = parse({"--bpp", "32", "--masks", "0000ff,0xFF00,ff0000"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.red_mask, 0x0000FFu);
    EXPECT_EQ(parsed.options.blue_mask, 0xFF0000u);

    // The name=value form is read the same as a separate value.
    parsed = parse({"--frames=7", "--png=b.png"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 7);
    EXPECT_EQ(parsed.options.png_path, "b.png");

    // With no arguments the result is one frame at 32 bits, with red in the high byte.
    parsed = parse({});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.frames, 1);
    EXPECT_EQ(parsed.options.bits_per_pixel, 32u);
    EXPECT_EQ(parsed.options.red_mask, 0xFF0000u);
}

TEST(RenderOptions, ReadsTheRangeAndOutputs) {
    const ParsedCommandLine<RenderOptions> parsed =
        parse({"--frames", "300", "--from", "101", "--every", "2", "--gif", "a.gif", "--gif-delay",
               "4", "--stream", "y4m"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.first_frame, 101);
    EXPECT_EQ(parsed.options.every, 2);
    EXPECT_EQ(parsed.options.gif_path, "a.gif");
    // A delay of 4 is taken as given; 0 and 65536 are refused further down.
    EXPECT_EQ(parsed.options.gif_delay_cs, 4);
    // --stream y4m sets both stream and stream_y4m.
    EXPECT_TRUE(parsed.options.stream);
    EXPECT_TRUE(parsed.options.stream_y4m);
}

// --picture shapes every output, and the step alone when there is none; it names a file, never
// standard input.
TEST(RenderOptions, TakesThePictureWithEveryOutput) {
    // Each line pairs --picture with a different output, with none, or uses the = form. None may
    // be refused, and all must end with mine.jpg.
    const std::vector<std::vector<const char*>> accepted = {
        {"--picture", "mine.jpg"},
        {"--picture", "mine.jpg", "--frames", "9", "--bpp", "16"},
        {"--picture", "mine.jpg", "--raw", "a.raw", "--png", "a.png"},
        {"--picture", "mine.jpg", "--picture-png", "p.png"},
        {"--frames", "9", "--gif", "a.gif", "--picture", "mine.jpg", "--stream", "raw"},
        {"--picture", "mine.jpg", "--find-frame", "a.raw", "--scale", "2"},
        {"--picture=mine.jpg", "--png", "a.png"},
        {"--picture", "other.png", "--picture", "mine.jpg"}, // the last one counts
    };
    for (const auto& args : accepted) {
        const ParsedCommandLine<RenderOptions> parsed = parse(args);
        ASSERT_TRUE(parsed.ok) << args.size() << " arguments: " << parsed.error;
        EXPECT_EQ(parsed.options.picture_path, "mine.jpg") << parsed.error;
    }
    EXPECT_EQ(parse({"--png", "a.png"}).options.picture_path, ""); // the embedded plant
}

TEST(RenderOptions, ReadsTheScale) {
    // Without --scale the outputs are drawn at scale 1; both value forms are read.
    EXPECT_EQ(parse({}).options.scale, 1);
    EXPECT_EQ(parse({"--scale", "3", "--gif", "a.gif"}).options.scale, 3);
    EXPECT_EQ(parse({"--scale=8", "--png", "a.png"}).options.scale, 8);
}

// The depth of the frames that --raw, --png, --stream and --find-frame take: --bpp, whatever
// else is asked for. A GIF is always 8 bits, and when it is the only output the step draws at 8.
TEST(RenderOptions, EveryOutputKeepsTheDepthItWasAskedFor) {
    const struct {
        // args is the command line; bits and red_mask are the depth and red mask the parse must
        // end with.
        std::vector<const char*> args;
        uint32_t bits, red_mask;
    } cases[] = {
        {{"--gif", "a.gif"}, 8, 0xFF0000},
        {{"--gif", "a.gif", "--bpp", "8"}, 8, 0xFF0000},
        {{"--gif", "a.gif", "--raw", "a.raw"}, 32, 0xFF0000},
        {{"--gif", "a.gif", "--png", "a.png"}, 32, 0xFF0000},
        {{"--gif", "a.gif", "--stream", "raw"}, 32, 0xFF0000},
        {{"--bpp", "16", "--gif", "a.gif", "--raw", "a.raw"}, 16, 0xF800},
        {{"--bpp", "16", "--masks", "7C00,3E0,1F", "--gif", "a.gif", "--stream", "y4m"},
         16,
         0x7C00},
        {{"--bpp", "24", "--raw", "a.raw"}, 24, 0xFF0000},
        {{"--bpp", "16"}, 16, 0xF800}, // no output: a measurement of the step at 16 bits
    };
    // A GIF alone drops the depth to 8. Any other frame output keeps 32 or the --bpp given, with
    // the masks of that depth: 0xF800 at 16 unless --masks names others.
    for (const auto& c : cases) {
        const ParsedCommandLine<RenderOptions> parsed = parse(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        // args[0] and args[1] name the case in a failure message.
        EXPECT_EQ(parsed.options.bits_per_pixel, c.bits) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(parsed.options.red_mask, c.red_mask) << c.args[0] << " " << c.args[1];
    }
}

// An option that would change nothing with the outputs given is a mistake, named in the line.
TEST(RenderOptions, RefusesOptionsThatTheOutputsGivenIgnore) {
    const struct {
        std::vector<const char*> args;
        const char* line;
    } cases[] = {
        {{"--from", "2", "--frames", "5", "--png", "a.png"},
         "--from applies only to the animated outputs, --gif and --stream"},
        {{"--every", "2", "--raw", "a.raw"},
         "--every applies only to the animated outputs, --gif and --stream"},
        {{"--every", "2"}, "--every applies only to the animated outputs, --gif and --stream"},
        {{"--gif-delay", "4", "--stream", "raw"}, "--gif-delay applies only to --gif"},
        {{"--max-frames", "9", "--png", "a.png"}, "--max-frames applies only to --find-frame"},
        {{"--frames", "9", "--find-frame", "a.raw"},
         "--frames does not apply to --find-frame, which looks at frames 1 to --max-frames"},
        {{"--picture-png", "p.png", "--frames", "9"},
         "--frames does not apply to --picture-png, which writes the picture, not a frame"},
        {{"--picture-png", "p.png", "--bpp", "16"},
         "--bpp does not apply to --picture-png, which writes the picture, not a frame"},
        {{"--picture-png", "p.png", "--scale", "2"},
         "--scale does not apply to --picture-png, which writes the picture, not a frame"},
        {{"--scale", "2"},
         "--scale applies only to outputs: --raw, --png, --gif, --stream or --find-frame"},
        {{"--gif", "a.gif", "--masks", "7C00,3E0,1F", "--bpp", "16"},
         "--masks does not apply to --gif, which is always 8 bits per pixel (its palette is the "
         "3-3-2 palette); --raw, --png and --stream take frames at --bpp"},
        {{"--gif", "a.gif", "--bpp", "32"},
         "--bpp 32 does not apply to --gif, which is always 8 bits per pixel (its palette is the "
         "3-3-2 palette); --raw, --png and --stream take frames at --bpp"},
    };
    // Each refusal must be exactly the one line given, not just mention the option.
    for (const auto& c : cases) {
        const ParsedCommandLine<RenderOptions> parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.line;
        EXPECT_EQ(parsed.error, c.line);
    }
}

TEST(RenderOptions, StreamKeepsTheChosenDepth) {
    const ParsedCommandLine<RenderOptions> parsed =
        parse({"--frames", "5", "--bpp", "16", "--stream", "raw"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.bits_per_pixel, 16u);
    EXPECT_FALSE(parsed.options.stream_y4m);
    EXPECT_EQ(parsed.options.red_mask, 0xF800u);
}

TEST(RenderOptions, VersionAndHelpEndTheParsing) {
    // What follows either is not looked at, even when it is wrong.
    ParsedCommandLine<RenderOptions> parsed = parse({"--version", "--bpp", "12"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.show_version);
    EXPECT_FALSE(parsed.show_help);

    // --help before --version sets only show_help, so the earlier of the two wins.
    parsed = parse({"--frames", "3", "--help", "--version"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.show_help);
    EXPECT_FALSE(parsed.show_version);

    // Neither flag is set by an ordinary line.
    parsed = parse({"--frames", "3"});
    EXPECT_FALSE(parsed.show_version);
}

TEST(RenderOptions, RefusesBadCommandLinesWithOneLineNamingTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    };
    // Each bad line must fail with one line holding the given text. That text is the option's name
    // or what went wrong, such as fit when masks exceed 16 bits, or '-f' when a single dash turns
    // -frames into single letters.
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", " 12"}, "--frames"}, // digits only, as every count of both programs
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
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "9"}, "--scale"},
        {{"--scale", "-2"}, "--scale"},
        {{"--scale", "auto"}, "--scale"},
        {{"--scale", ""}, "--scale"},
        {{"--frames", "10", "--from", "11", "--gif", "a.gif"}, "--from 11"},
        {{"--frames", "10", "--from", "0", "--stream", "raw"}, "--from"},
        {{"--every", "0"}, "--every"},
        {{"--gif", "a.gif", "--bpp", "32"}, "8 bits"},
        {{"--bpp", "24", "--gif", "a.gif"}, "8 bits"},
        {{"--gif-delay", "0"}, "--gif-delay"},
        {{"--gif-delay", "65536"}, "--gif-delay"},
        {{"--stream", "mp4"}, "--stream"},
        {{"--stream", "raw", "--find-frame", "x.raw"}, "--find-frame"},
        {{"--picture"}, "--picture"},
        {{"--picture", ""}, "--picture"},
        {{"--picture", "-", "--png", "a.png"}, "standard input"},
        {{"--picture", "a.png", "--scale", "2"}, "--scale"}, // no output to scale
    };
    // Only the presence of the text is checked, plus that no newline appears even when an argument
    // holds one, as b\nc does.
    for (const Case& c : cases) {
        const ParsedCommandLine<RenderOptions> parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.mentions;
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(RenderOptions, TakesLongOptionsOnlyByTheirFullNames) {
    // getopt would read each of these as the option it abbreviates; --picture-p would then
    // overwrite mine.png with the picture. A name that begins several options lists them all.
    struct Case {
        std::vector<const char*> args;
        const char* shortened;
        const char* meant;
    };
    // Each case is typed short of a full name, alone or with =value. The message quotes it exactly
    // as typed and lists every option it begins, as --p begins --png, --picture and --picture-png.
    const Case cases[] = {
        {{"--picture-p", "mine.png"}, "'--picture-p'", "--picture-png"},
        {{"--picture-p=mine.png"}, "'--picture-p=mine.png'", "--picture-png"},
        {{"--pict", "mine.png"}, "'--pict'", "--picture or --picture-png"},
        {{"--pictur=mine.png"}, "'--pictur=mine.png'", "--picture or --picture-png"},
        {{"--p", "mine.png"}, "'--p'", "--png, --picture or --picture-png"},
        {{"--ra", "a.raw"}, "'--ra'", "--raw"},
        {{"--frame", "3"}, "'--frame'", "--frames"},
        {{"--fr", "3"}, "'--fr'", "--frames or --from"},
        {{"--gif", "a.gif", "--gif-d", "4"}, "'--gif-d'", "--gif-delay"},
        {{"--hel"}, "'--hel'", "--help"},
        {{"--vers"}, "'--vers'", "--version"},
        {{"--picture-p"}, "'--picture-p'", "--picture-png"}, // also without the value it needs
    };
    for (const Case& c : cases) {
        const ParsedCommandLine<RenderOptions> parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.shortened;
        // "unknown option" and the quoted argument come first, then "; did you mean" with the
        // names joined by commas and a last "or".
        EXPECT_EQ(parsed.error,
                  std::string("unknown option ") + c.shortened + "; did you mean " + c.meant + "?");
    }
}
