// The command-line envelope of the Unix programs; see command_line.h.
#include "posix/command_line.h"

#include "posix/error_line.h"
#include "zafimu_version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool parse_whole_number(const char* text, long least, long most, long& value) {
    // strtol alone would also take leading space and a sign.
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtol reports overflow only by setting errno, so errno is cleared first; a stale value
    // would refuse a valid number.
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    // A trailing character is refused, so "12x" fails, and so does a number outside least..most.
    if (errno != 0 || *end != '\0' || parsed < least || parsed > most)
        return false;
    value = parsed;
    return true;
}

std::string value_refusal(const std::string& wanted, const char* value) {
    return wanted + ", not '" + value + "'";
}

std::optional<int> answer_without_running(const CommandLineRequest& request,
                                          const ProgramTexts& program) {
    // The checks run in a fixed order: a mistake wins over --help, and --help over --version.
    // Status 2 sets a usage error apart from the 0 of an answered request.
    if (!request.ok) {
        print_error_line(program.name, request.error + program.mistake_hint);
        return 2;
    }
    if (request.show_help) {
        std::fputs(program.usage, stdout);
        return 0;
    }
    if (request.show_version) {
        std::printf("%s %s\n", program.name, ZAFIMU_VERSION);
        return 0;
    }
    return std::nullopt;
}
