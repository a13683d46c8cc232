// Quoted user input stays one printable line.
#include "core/printable_line.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableLine, SpellsOutControlCharactersOnly) {
    const struct {
        std::string text, line;
    } cases[] = {
        {"plain -x 'b'", "plain -x 'b'"},    {"b\nc", "b\\x0Ac"},
        {std::string("a\0b", 3), "a\\x00b"}, {"\x1f\x7f~ ", "\\x1F\\x7F~ "},
        {"\xe3\x81\x82", "\xe3\x81\x82"}, // UTF-8 passes through
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable_line(c.text), c.line);
}

} // namespace
