// Messages that quote what a user typed stay one printable line.
#pragma once

#include <string>

// The text with every control character (below 0x20, and 0x7F) written as \xNN.
std::string printable_line(const std::string& text);
