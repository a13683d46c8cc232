// The saver's command-line rules; see command_line.h.
#include "windows/command_line.h"

namespace {

bool above_blank(char c) {
    return static_cast<unsigned char>(c) > 0x20;
}

const char* skip_blanks(const char* text) {
    while (*text == ' ')
        ++text;
    return text;
}

} // namespace

const char* skip_program_path(const char* line, NextCharacter next) {
    const char* at = line;
    if (*at == '"') {
        do {
            at = next(at);
        } while (*at != '"' && *at != '\0');
        if (*at == '"')
            ++at;
    } else if (above_blank(*at)) {
        while (above_blank(*at))
            at = next(at);
    }
    while (*at != '\0' && !above_blank(*at))
        at = next(at);
    return at;
}

ModeRequest decide_mode(const char* arguments, bool is_win9x) {
    for (const char* at = arguments;; ++at) {
        switch (*at) {
        case '\0':
            return {SaverMode::settings_without_owner, nullptr};
        case ' ':
        case '-':
        case '/':
            continue;
        case 'A':
        case 'a':
            if (!is_win9x)
                return {SaverMode::refused, nullptr};
            return {SaverMode::password_change, skip_blanks(at + 1)};
        case 'C':
        case 'c':
            if (at[1] == ':')
                return {SaverMode::settings, at + 2};
            return {SaverMode::settings, nullptr};
        case 'P':
        case 'p':
        case 'L':
        case 'l':
            return {SaverMode::preview, skip_blanks(at + 1)};
        case 'S':
        case 's':
            return {SaverMode::full_screen, nullptr};
        default:
            return {SaverMode::refused, nullptr};
        }
    }
}

uint32_t parse_window_handle(const char* text) {
    uint32_t value = 0;
    for (const char* at = text; *at >= '0' && *at <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>(*at - '0');
    return value;
}
