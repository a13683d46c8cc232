// Parsing of the saver's command line: every problem becomes one line naming it.
#include "x11/saver_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long largest_resource_id = 0x1FFFFFFF;

ParsedSaverOptions failure(std::string message) {
    ParsedSaverOptions parsed;
    parsed.error = std::move(message);
    return parsed;
}

// "-name" and "--name" both become "name"; anything else comes back empty.
std::string option_name(const char* argument) {
    if (argument[0] != '-')
        return {};
    const char* name = argument[1] == '-' ? argument + 2 : argument + 1;
    return name;
}

// A whole decimal number from 0 to `largest`, digits only.
bool parse_bounded(const char* text, long largest, long& value) {
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > largest)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool parse_window_id(const char* text, unsigned long& id) {
    int base = 10;
    const char* digits = text;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    const bool digit_first = base == 16 ? std::strchr("0123456789abcdefABCDEF", *digits) != nullptr
                                        : (*digits >= '0' && *digits <= '9');
    if (*digits == '\0' || !digit_first)
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(digits, &end, base);
    if (errno != 0 || *end != '\0' || parsed == 0 || parsed > largest_resource_id)
        return false;
    id = parsed;
    return true;
}

const char* saver_synopsis() {
    return "usage: zafimu [-window | -root | -window-id ID] [-delay MICROSECONDS] [-fps] "
           "[-fullscreen] [-no-shm] [-frames N] [-display NAME]";
}

const char* saver_usage() {
    return "usage: zafimu [-window | -root | -window-id ID] [-delay MICROSECONDS] [-fps]\n"
           "              [-fullscreen] [-no-shm] [-frames N] [-display NAME]\n"
           "  -window          draw in a window of its own (the default)\n"
           "  -root            draw in $XSCREENSAVER_WINDOW when set, else in the root window\n"
           "  -window-id ID    draw in an existing window (decimal or 0x hex id)\n"
           "  -delay US        microseconds from one frame to the next (default 16667: 60 per "
           "second)\n"
           "  -fps             show the measured frame rate\n"
           "  -fullscreen      cover the screen and hide the pointer; a key, a button or moving\n"
           "                   the pointer by more than 4 pixels ends it\n"
           "  -no-shm          copy frames with plain XPutImage even when MIT-SHM is offered\n"
           "  -frames N        end after N frames (default: run until stopped)\n"
           "  -display NAME    the X display to use (default $DISPLAY)\n"
           "In its own window, q or Escape ends it.\n";
}

ParsedSaverOptions parse_saver_options(int argc, const char* const* argv) {
    ParsedSaverOptions parsed;
    SaverOptions& options = parsed.options;

    for (int i = 1; i < argc; ++i) {
        const std::string name = option_name(argv[i]);
        if (name == "help" || name == "h") {
            parsed.ok = true;
            parsed.show_help = true;
            return parsed;
        }
        if (name == "root") {
            options.target = TargetMode::root;
        } else if (name == "window") {
            options.target = TargetMode::own_window;
        } else if (name == "fps") {
            options.show_fps = true;
        } else if (name == "fullscreen") {
            options.fullscreen = true;
        } else if (name == "no-shm") {
            options.use_shm = false;
        } else if (name == "window-id" || name == "delay" || name == "frames" ||
                   name == "display") {
            if (i + 1 >= argc)
                return failure("option -" + name + " needs a value");
            const char* value = argv[++i];
            if (name == "window-id") {
                if (!parse_window_id(value, options.window_id))
                    return failure(std::string("-window-id needs a window id in decimal or 0x "
                                               "hex, not '") +
                                   value + "'");
                options.target = TargetMode::window_id;
            } else if (name == "delay") {
                if (!parse_bounded(value, longest_frame_delay_us, options.delay_us))
                    return failure(std::string("-delay needs a whole number of microseconds "
                                               "from 0 to 60000000, not '") +
                                   value + "'");
            } else if (name == "frames") {
                if (!parse_bounded(value, LONG_MAX, options.frame_limit) ||
                    options.frame_limit == 0)
                    return failure(std::string("-frames needs a whole number of 1 or more, not '") +
                                   value + "'");
            } else {
                if (*value == '\0')
                    return failure("-display needs a non-empty display name");
                options.display_name = value;
            }
        } else {
            return failure(std::string("unknown option '") + argv[i] + "'");
        }
    }

    if (options.fullscreen && options.target != TargetMode::own_window)
        return failure("-fullscreen applies only to a window of its own, not with -root or "
                       "-window-id");
    parsed.ok = true;
    return parsed;
}
