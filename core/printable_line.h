// Messages that quote what a user typed stay one printable line.
#pragma once

#include <string>

// The text with every character that could break the line or drive a terminal spelled out:
// - a control byte (below 0x20, and 0x7F) as \xNN;
// - a byte that is not part of well-formed UTF-8 as \xNN, such as a lone 0x9B, which a terminal
//   may take for the one-byte form of ESC [;
// - a C1 control (U+0080 to U+009F), a bidirectional control (U+061C, U+200E, U+200F, U+202A to
//   U+202E, U+2066 to U+2069) or a line or paragraph separator (U+2028, U+2029), written in
//   UTF-8, as \uNNNN.
// Every other character, in UTF-8 or ASCII, stays as it is, so the line is well-formed UTF-8.
std::string printable_line(const std::string& text);
