// The one way the Unix programs print an error: "program: message" on one printable line.
#pragma once

#include <string>

// Writes "PROGRAM: MESSAGE\n" to standard error, the message spelled out as printable_line does
// (control bytes and bytes outside UTF-8 as \xNN, C1 and bidirectional controls as \uNNNN), so
// that a file name or a variable holding a newline, an escape sequence or a right-to-left override
// cannot break the line, drive the terminal or reorder what it shows.
void print_error_line(const char* program, const std::string& message);
