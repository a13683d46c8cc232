// Quoted user input stays one printable line of well-formed UTF-8.
#include "core/printable_line.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableLine, SpellsOutWhatCouldBreakTheLineOrDriveATerminal) {
    const struct {
        const char* what;
        std::string text, line;
    } cases[] = {
        {"plain text", "plain -x 'b'", "plain -x 'b'"},
        {"a newline", "b\nc", "b\\x0Ac"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"C0 and DEL", "\x1f\x7f~ ", "\\x1F\\x7F~ "},
        {"UTF-8 in three and four bytes", "\xe3\x81\x82 \xf0\x9f\x98\x80",
         "\xe3\x81\x82 \xf0\x9f\x98\x80"},
        {"a no-break space, just past the C1 controls", "a\xc2\xa0z", "a\xc2\xa0z"},
        {"a raw 0x9B, the one-byte ESC [",
         "a\x9b"
         "31mred",
         "a\\x9B31mred"},
        {"C1 controls in UTF-8", "\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f",
         "\\u0080\\u0085\\u009B\\u009F"},
        {"the bidirectional overrides and embeddings",
         "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
         "\\u202A\\u202B\\u202C\\u202D\\u202E"},
        {"the bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\u2066\\u2067\\u2068\\u2069"},
        {"the bidirectional marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200E\\u200F\\u061C"},
        {"the line and paragraph separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029"},
        {"characters beside the bidirectional controls", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5",
         "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5"},
        {"a Latin-1 byte", "caf\xe9", "caf\\xE9"},
        {"an overlong newline", "\xc0\x8a", "\\xC0\\x8A"},
        {"a UTF-16 surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"a sequence cut short", "\xe2\x80", "\\xE2\\x80"},
        {"a lone continuation byte before a valid one", "\x80\xc3\xa9", "\\x80\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable_line(c.text), c.line) << c.what;
}

} // namespace
