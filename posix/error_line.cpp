// Error lines on standard error, cleaned by the same rule as option messages.
#include "posix/error_line.h"

#include "core/printable_line.h"

#include <cstdio>

void print_error_line(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, printable_line(message).c_str());
}
