// The one way the Unix programs print an error: "program: message" on one printable line.
#pragma once

#include <string>

// Writes "PROGRAM: MESSAGE\n" to standard error, with every control character in the message
// written as \xNN, so that a file name or a variable holding a newline or an escape sequence
// cannot break the line or drive the terminal.
void print_error_line(const char* program, const std::string& message);
