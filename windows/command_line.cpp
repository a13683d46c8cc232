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

// Reads the leading decimal digits of `text` (none: 0); false when their number passes 32 bits,
// the width of every window handle.
bool read_window_handle(const char* text, uint32_t& value) {
    uint64_t number = 0;
    for (const char* at = text; *at >= '0' && *at <= '9'; ++at) {
        number = number * 10u + static_cast<uint64_t>(*at - '0');
        if (number > UINT32_MAX)
            return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// A mode that reads a window handle from `handle_text`; refused when the number there cannot be
// one, as a bad command line, rather than naming another window.
ModeRequest with_handle(SaverMode mode, const char* handle_text) {
    uint32_t value = 0;
    if (handle_text != nullptr && !read_window_handle(handle_text, value))
        return {SaverMode::refused, nullptr};
    return {mode, handle_text};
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
            return with_handle(SaverMode::password_change, skip_blanks(at + 1));
        case 'C':
        case 'c':
            if (at[1] == ':')
                return with_handle(SaverMode::settings, at + 2);
            return {SaverMode::settings, nullptr};
        case 'P':
        case 'p':
        case 'L':
        case 'l':
            return with_handle(SaverMode::preview, skip_blanks(at + 1));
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
    return read_window_handle(text, value) ? value : 0;
}
