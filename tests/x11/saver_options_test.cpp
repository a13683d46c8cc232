// The saver's command line: targets, values, conflicts and the one-line errors.
#include "x11/saver_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts "zafimu" in front as the program name, so the parser gets an argc and argv shaped like a
// real command line; parse({"-root"}) passes argc 2. The vector is taken by value, so the caller's
// list is left as it was.
ParsedCommandLine<SaverOptions> parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zafimu");
    return parse_saver_options(static_cast<int>(arguments.size()), arguments.data());
}

TEST(SaverOptions, DefaultsToAnOwnWindowAtSixtyFramesPerSecond) {
    const ParsedCommandLine<SaverOptions> parsed = parse({});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.target, TargetMode::own_window);
    // 16667 microseconds is 1000000 / 60, which is 16666.67, rounded up to one frame at sixty
    // frames per second.
    EXPECT_EQ(parsed.options.delay_us, 16667);
    EXPECT_FALSE(parsed.options.show_fps);
    EXPECT_FALSE(parsed.options.fullscreen);
    EXPECT_TRUE(parsed.options.use_shm);
    EXPECT_EQ(parsed.options.frame_limit, 0);
    EXPECT_EQ(parsed.options.scale, auto_frame_scale);
}

// A later -scale replaces an earlier one, and the word auto gives back auto_frame_scale. The value
// may be a separate argument or follow an equals sign.
TEST(SaverOptions, ReadsTheScale) {
    const struct {
        std::vector<const char*> arguments;
        int scale;
    } cases[] = {
        {{"-scale", "1"}, 1},
        {{"--scale", "8"}, 8},
        {{"-scale", "3", "-scale", "auto"}, auto_frame_scale},
        {{"-scale=2"}, 2},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine<SaverOptions> parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.ok) << c.arguments[1] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.scale, c.scale) << c.arguments[1];
    }
}

// The target flags override each other in order. A window id that has been read is kept even when
// a later -root wins, as in the "-window-id 7 --root" case. Hexadecimal takes a 0x or 0X prefix.
TEST(SaverOptions, AcceptsOneOrTwoDashesAndTheLastTargetWins) {
    struct Case {
        std::vector<const char*> arguments;
        TargetMode target;
        unsigned long window_id;
    };
    const Case cases[] = {
        {{"-root"}, TargetMode::root, 0},
        {{"--root"}, TargetMode::root, 0},
        {{"-window-id", "12345"}, TargetMode::window_id, 12345},
        {{"--window-id", "0x1a00007"}, TargetMode::window_id, 0x1a00007},
        {{"-window-id", "0X2A"}, TargetMode::window_id, 42},
        {{"-root", "-window"}, TargetMode::own_window, 0},
        {{"-window-id", "7", "--root"}, TargetMode::root, 7},
        {{"-root", "-window-id", "7"}, TargetMode::window_id, 7},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine<SaverOptions> parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.ok) << c.arguments[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.options.target, c.target) << c.arguments[0];
        EXPECT_EQ(parsed.options.window_id, c.window_id) << c.arguments[0];
    }
}

TEST(SaverOptions, ReadsValues) {
    const ParsedCommandLine<SaverOptions> parsed = parse(
        {"-delay", "0", "--fps", "-fullscreen", "-no-shm", "-frames", "1000", "-display", ":81"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Zero delay is accepted. The last check shows that 60000000 is still accepted, while the
    // refusal test shows that 60000001 is not.
    EXPECT_EQ(parsed.options.delay_us, 0);
    EXPECT_TRUE(parsed.options.show_fps);
    EXPECT_TRUE(parsed.options.fullscreen);
    EXPECT_FALSE(parsed.options.use_shm);
    EXPECT_EQ(parsed.options.frame_limit, 1000);
    EXPECT_EQ(parsed.options.display_name, ":81");
    EXPECT_EQ(parse({"-delay", "60000000"}).options.delay_us, 60000000);
}

// -picture names the file only; what it holds is read when the saver starts. The last one
// given counts, and an empty one (a settings program's empty field) means the embedded plant.
TEST(SaverOptions, ReadsThePicture) {
    const struct {
        std::vector<const char*> arguments;
        const char* path;
    } cases[] = {
        {{}, ""},
        {{"-picture", "photo.jpg"}, "photo.jpg"},
        {{"--picture", "/home/me/My Photos/x.png"}, "/home/me/My Photos/x.png"},
        {{"-picture=photo.jpg", "-root"}, "photo.jpg"},
        {{"-pict", "photo.jpg"}, "photo.jpg"},
        {{"-p", "photo.jpg"}, "photo.jpg"},
        {{"-picture", "a.png", "-picture", "b.png"}, "b.png"},
        {{"-picture", "a.png", "-picture", ""}, ""},
        {{"-picture", "-"}, "-"}, // a file of that name: the saver reads no standard input
    };
    for (const auto& c : cases) {
        const ParsedCommandLine<SaverOptions> parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.ok) << c.path << ": " << parsed.error;
        EXPECT_EQ(parsed.options.picture_path, c.path);
    }
}

// A shortened option name is accepted as long as it matches only one option. The -d case in the
// refusal test shows what happens when a prefix matches two.
TEST(SaverOptions, TakesTheAbbreviationsHacksAccept) {
    EXPECT_TRUE(parse({"-fulls"}).options.fullscreen);
    EXPECT_FALSE(parse({"--no-s"}).options.use_shm);
    EXPECT_EQ(parse({"-del", "0"}).options.delay_us, 0);
    EXPECT_EQ(parse({"-window-i", "7"}).options.window_id, 7u);
    EXPECT_TRUE(parse({"-vers"}).show_version);
}

TEST(SaverOptions, RefusesBadCommandLinesWithOneLine) {
    // The refused forms cover a missing value, a signed, fractional or overflowing delay, an
    // out-of-range or malformed window id, a scale outside 1 to 8 or a wrongly capitalised auto,
    // -fullscreen combined with -root or a window id, an ambiguous prefix, and a stray word after
    // the options.
    const std::vector<std::vector<const char*>> bad = {
        {"-bogus"},
        {"root"},
        {"-delay"},
        {"-delay", "-5"},
        {"-delay", "+5"},
        {"-delay", "1.5"},
        {"-delay", "60000001"},
        {"-delay", "99999999999999999999"},
        {"-window-id", "0"},
        {"-window-id", "0x"},
        {"-window-id", "-3"},
        {"-window-id", "12abc"},
        {"-window-id", "0x20000000"},
        {"-frames", "0"},
        {"-display", ""},
        {"-scale"},
        {"-scale", "0"},
        {"-scale", "9"},
        {"-scale", "2x"},
        {"-scale", "Auto"},
        {"-scale", "-1"},
        {"-root", "-fullscreen"},
        {"-fullscreen", "-window-id", "9"},
        {"--fps=3"},
        {"-d", "5"}, // -delay or -display
        {"-root", "extra"},
    };
    for (const auto& arguments : bad) {
        const ParsedCommandLine<SaverOptions> parsed = parse(arguments);
        EXPECT_FALSE(parsed.ok) << arguments[0];
        EXPECT_FALSE(parsed.error.empty()) << arguments[0];
        // Every refusal must be a single line, so no input can break a message across lines.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(SaverOptions, NamesTheOptionAtFault) {
    const struct {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"-delay"}, "option -delay needs a value"},
        {{"--fps=3"}, "option -fps takes no value"},
        {{"-bogus"}, "unknown option '-bogus'"},
        {{"-root", "extra"}, "unknown option 'extra'"},
        {{"-picture"}, "option -picture needs a value"},
        // A prefix of several options names them.
        {{"-d", "5"}, "unknown option '-d'; did you mean -delay or -display?"},
        {{"--win"}, "unknown option '--win'; did you mean -window or -window-id?"},
        // Letters that getopt tries as short options, and control characters, found by fuzzing.
        {{"-:"}, "unknown option '-:'"},
        {{"-\x01"}, "unknown option '-\\x01'"},
        {{"-root", "a\nb"}, "unknown option 'a\\x0Ab'"},
        {{"-root", "a\x9b"
                   "1m\xe2\x80\xae"},
         "unknown option 'a\\x9B1m\\u202E'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.arguments).error, c.error);
}

// Once --help is seen, what follows is not examined, so the unknown -bogus after it raises no
// error and ok stays true.
TEST(SaverOptions, HelpWinsOverWhatFollows) {
    const ParsedCommandLine<SaverOptions> parsed = parse({"--help", "-bogus"});
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.show_help);
}

// -version also ends parsing wherever it stands, even after -root, and it does not turn on help.
// Like the other flags, it refuses a value given after an equals sign.
TEST(SaverOptions, VersionWinsOverWhatFollowsInEitherSpelling) {
    for (const char* spelling : {"-version", "--version"}) {
        const ParsedCommandLine<SaverOptions> parsed = parse({"-root", spelling, "-bogus"});
        EXPECT_TRUE(parsed.ok) << spelling;
        EXPECT_TRUE(parsed.show_version) << spelling;
        EXPECT_FALSE(parsed.show_help) << spelling;
    }
    EXPECT_FALSE(parse({"-root"}).show_version);
    EXPECT_EQ(parse({"-version=1"}).error, "option -version takes no value");
}

} // namespace
