// The saver's command-line rules: path skipping, mode choice and window-handle reading.
#include "windows/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* next_byte(const char* character) {
    return character + 1;
}

// Code page 932 in miniature: a lead byte and the byte after it form one character.
const char* next_cp932_character(const char* character) {
    auto lead = static_cast<unsigned char>(*character);
    bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return is_lead && character[1] != '\0' ? character + 2 : character + 1;
}

struct PathCase {
    const char* line;
    const char* arguments;
};

TEST(SkipProgramPath, LeavesTheArgumentText) {
    const PathCase cases[] = {
        {"zafimu.scr /s", "/s"},
        {"\"C:\\Program Files\\zafimu.scr\" /s", "/s"},
        {"\"C:\\Program Files\\zafimu.scr\"/s", "/s"},
        {"zafimu.scr\t\t /p 1234", "/p 1234"},
        {"zafimu.scr", ""},
        {"", ""},
        {"   /s", "/s"},           // no path: the blanks are skipped
        {"\"unterminated /s", ""}, // the quote swallows the whole line
        {"\"\" /c", "/c"},
        {"zafimu.scr \x01\x1f/a", "/a"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(skip_program_path(c.line, next_byte), c.arguments) << c.line;
}

TEST(SkipProgramPath, StepsOverDoubleByteCharactersWhole) {
    // 0x95 0x22 is not a character of code page 932, but a stepper that passes double-byte
    // characters whole must not stop at a second byte that looks like a quote.
    const std::string line = "\"C:\\\x95\x22.scr\" /s";
    EXPECT_STREQ(skip_program_path(line.c_str(), next_cp932_character), "/s");
    EXPECT_STREQ(skip_program_path(line.c_str(), next_byte), ".scr\" /s");
}

struct ModeCase {
    const char* arguments;
    bool is_win9x;
    SaverMode mode;
    const char* handle_text; // nullptr: none
};

TEST(DecideMode, FirstDecidingByteChoosesTheMode) {
    const ModeCase cases[] = {
        {"", false, SaverMode::settings_without_owner, nullptr},
        {" -/ /", false, SaverMode::settings_without_owner, nullptr},
        {"/S", false, SaverMode::full_screen, nullptr},
        {"-s", false, SaverMode::full_screen, nullptr},
        {"s", false, SaverMode::full_screen, nullptr},
        {"/ s", false, SaverMode::full_screen, nullptr},
        {"/screen", false, SaverMode::full_screen, nullptr},
        {"/x", false, SaverMode::refused, nullptr},
        {"/1", false, SaverMode::refused, nullptr},
        {"/\ts", false, SaverMode::refused, nullptr},
        {"/\x82s", false, SaverMode::refused, nullptr},
        {"/p 1234", false, SaverMode::preview, "1234"},
        {"/p1234", false, SaverMode::preview, "1234"},
        {"/L  99", false, SaverMode::preview, "99"},
        {"/p:1234", false, SaverMode::preview, ":1234"},
        {"/p", false, SaverMode::preview, ""},
        {"/c:1234", false, SaverMode::settings, "1234"},
        {"/c 1234", false, SaverMode::settings, nullptr},
        {"/config", false, SaverMode::settings, nullptr},
        {"/a 1234", true, SaverMode::password_change, "1234"},
        {"/a 1234", false, SaverMode::refused, nullptr},
        // A number that no window handle has is a bad command line, not another window's.
        {"/p 4294967295", false, SaverMode::preview, "4294967295"},
        {"/p 004294967295", false, SaverMode::preview, "004294967295"},
        {"/p 4294967296", false, SaverMode::refused, nullptr},
        {"/p 4294968530", false, SaverMode::refused, nullptr}, // 2^32 + 1234
        {"/l 99999999999999999999999", false, SaverMode::refused, nullptr},
        {"/c:4294968530", false, SaverMode::refused, nullptr},
        {"/a 4294968530", true, SaverMode::refused, nullptr},
        {"/p 1234x4294968530", false, SaverMode::preview, "1234x4294968530"},
    };
    for (const auto& c : cases) {
        ModeRequest request = decide_mode(c.arguments, c.is_win9x);
        EXPECT_EQ(request.mode, c.mode) << c.arguments;
        if (c.handle_text)
            EXPECT_STREQ(request.handle_text, c.handle_text) << c.arguments;
        else
            EXPECT_EQ(request.handle_text, nullptr) << c.arguments;
    }
}

TEST(ParseWindowHandle, ReadsLeadingDecimalDigitsThatFit32Bits) {
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1234", 1234},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0},
        {"4294968530", 0}, // never 1234, another window
        {"12ab", 12},
        {":1234", 0},
        {"", 0},
        {" 5", 0},
        {"-5", 0},
        {"0x10", 0},
        {"\xb1"
         "5",
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_window_handle(c.text), c.value) << c.text;
}

} // namespace
