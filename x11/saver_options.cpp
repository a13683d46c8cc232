// Parsing of the saver's command line: every problem becomes one line naming it.
#include "x11/saver_options.h"

#include "posix/option_scanner.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using ParsedSaverOptions = ParsedCommandLine<SaverOptions>;

// X resource ids use at most 29 bits, so parse_window_id refuses anything above this.
constexpr unsigned long largest_resource_id = 0x1FFFFFFF;

// Above every character, so that getopt's optopt tells an option of ours from a letter.
enum class SaverOption {
    help = 256,
    root,
    window,
    window_id,
    delay,
    fps,
    fullscreen,
    no_shm,
    frames,
    display,
    scale,
    picture,
    version,
};

// The all-null entry ends the table, as getopt_long's option arrays require; "h" is listed so that
// -h and --h reach help as well.
constexpr option long_options[] = {
    {"help", no_argument, nullptr, int(SaverOption::help)},
    {"h", no_argument, nullptr, int(SaverOption::help)},
    {"root", no_argument, nullptr, int(SaverOption::root)},
    {"window", no_argument, nullptr, int(SaverOption::window)},
    {"window-id", required_argument, nullptr, int(SaverOption::window_id)},
    {"delay", required_argument, nullptr, int(SaverOption::delay)},
    {"fps", no_argument, nullptr, int(SaverOption::fps)},
    {"fullscreen", no_argument, nullptr, int(SaverOption::fullscreen)},
    {"no-shm", no_argument, nullptr, int(SaverOption::no_shm)},
    {"frames", required_argument, nullptr, int(SaverOption::frames)},
    {"display", required_argument, nullptr, int(SaverOption::display)},
    {"scale", required_argument, nullptr, int(SaverOption::scale)},
    {"picture", required_argument, nullptr, int(SaverOption::picture)},
    {"version", no_argument, nullptr, int(SaverOption::version)},
    {nullptr, 0, nullptr, 0},
};

// A mistake in an option's value.
ParsedSaverOptions refusal(const char* wanted, const char* value) {
    return ParsedSaverOptions::mistake(value_refusal(wanted, value));
}

// "auto" or a whole multiple from 1 to largest_frame_scale.
bool parse_scale(const char* text, int& scale) {
    // Case matters: "Auto" is not this word, goes on to the number parse and is refused.
    if (std::strcmp(text, "auto") == 0) {
        scale = auto_frame_scale;
        return true;
    }
    // scale is written only on success, so a refused value leaves the caller's setting as it was.
    long multiple = 0;
    if (!parse_whole_number(text, 1, largest_frame_scale, multiple))
        return false;
    scale = static_cast<int>(multiple);
    return true;
}

// The usage line that ends a command-line mistake, and the full usage for --help.
constexpr const char* synopsis =
    "usage: zafimu [-window | -root | -window-id ID] [-delay MICROSECONDS] [-fps] "
    "[-fullscreen] [-scale N|auto] [-picture IMAGE] [-no-shm] [-frames N] [-display NAME]";
// The full text for --help; synopsis above is the one-line form that saver_program_texts puts
// after "; " at the end of a mistake.
constexpr const char* usage =
    "usage: zafimu [-window | -root | -window-id ID] [-delay MICROSECONDS] [-fps]\n"
    "              [-fullscreen] [-scale N|auto] [-picture IMAGE] [-no-shm] [-frames N]\n"
    "              [-display NAME]\n"
    "  -window          draw in a window of its own (the default)\n"
    "  -root            draw in $XSCREENSAVER_WINDOW when set, else in the root window\n"
    "  -window-id ID    draw in an existing window (decimal or 0x hex id)\n"
    "  -delay US        microseconds from one frame to the next (default 16667: 60 per "
    "second)\n"
    "  -fps             show the measured frame rate\n"
    "  -fullscreen      cover the screen and hide the pointer; a key, a button or moving\n"
    "                   the pointer by more than 4 pixels ends it\n"
    "  -scale N|auto    show each frame pixel as an N x N square (1 to 8); auto (the\n"
    "                   default): the largest that fits, and a window smaller than the\n"
    "                   frame shows all of it, reduced\n"
    "  -picture IMAGE   the picture made from IMAGE, a PNG or JPEG file, shapes the\n"
    "                   stream instead of the embedded plant; when IMAGE gives no\n"
    "                   picture, a line says why and the plant shows\n"
    "  -no-shm          copy frames with plain XPutImage even when MIT-SHM is offered\n"
    "  -frames N        end after N frames (default: run until stopped)\n"
    "  -display NAME    the X display to use (default $DISPLAY)\n"
    "  -version         print the name and version, then end\n"
    "In its own window, q or Escape ends it.\n";

} // namespace

// A leading 0x or 0X selects base 16. The first-digit test runs before strtoul because strtoul
// itself skips blanks and takes a sign, so " 5" or "-1" would otherwise pass; "-1" would even wrap
// to a huge value. Example: "0x1a" gives 26, while "0x" and "x5" are refused.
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
    // strtoul sets errno on overflow but never clears it, so it is reset first. *end rejects
    // trailing text such as "12ab" in decimal, and 0 is refused because it is X's None, not a
    // window.
    errno = 0;
    unsigned long parsed = std::strtoul(digits, &end, base);
    if (errno != 0 || *end != '\0' || parsed == 0 || parsed > largest_resource_id)
        return false;
    id = parsed;
    return true;
}

ProgramTexts saver_program_texts() {
    // Fields in order: the name, the --help usage, then the synopsis with its "; " already in
    // front.
    return {saver_program, usage, std::string("; ") + synopsis};
}

ParsedSaverOptions parse_saver_options(int argc, const char* const* argv) {
    SaverOptions options;
    OptionScanner scanner(argc, argv, long_options, OptionSpelling::any_dash,
                          OptionNames::unique_prefix);
    int code = 0;
    const char* value = nullptr;
    // Options are handled in the order given, and each later one overwrites an earlier one's
    // setting. Help, version and a bad value all return on the spot, so "-help -delay x" prints
    // help while "-delay x -help" is a mistake.
    while (scanner.next(code, value)) {
        switch (static_cast<SaverOption>(code)) {
        case SaverOption::help:
            return ParsedSaverOptions::help();
        case SaverOption::version:
            return ParsedSaverOptions::version();
        case SaverOption::root:
            options.target = TargetMode::root;
            break;
        case SaverOption::window:
            options.target = TargetMode::own_window;
            break;
        case SaverOption::fps:
            options.show_fps = true;
            break;
        case SaverOption::fullscreen:
            options.fullscreen = true;
            break;
        case SaverOption::no_shm:
            options.use_shm = false;
            break;
        case SaverOption::window_id:
            if (!parse_window_id(value, options.window_id))
                return refusal("-window-id needs a window id in decimal or 0x hex", value);
            // The target changes only once the id has been accepted.
            options.target = TargetMode::window_id;
            break;
        case SaverOption::delay:
            // A delay of 0 is allowed: frames follow one another with no pause.
            if (!parse_whole_number(value, 0, longest_frame_delay_us, options.delay_us))
                return refusal("-delay needs a whole number of microseconds from 0 to 60000000",
                               value);
            break;
        case SaverOption::frames:
            // The lower bound is 1 because 0 in frame_limit means run until stopped.
            if (!parse_whole_number(value, 1, LONG_MAX, options.frame_limit))
                return refusal("-frames needs a whole number of 1 or more", value);
            break;
        case SaverOption::display:
            // An empty name is refused rather than stored, since an empty display_name means
            // $DISPLAY and would silently ignore the option.
            if (*value == '\0')
                return ParsedSaverOptions::mistake("-display needs a non-empty display name");
            options.display_name = value;
            break;
        case SaverOption::scale:
            if (!parse_scale(value, options.scale))
                return refusal("-scale needs auto or a whole number from 1 to 8", value);
            break;
        case SaverOption::picture:
            options.picture_path = value;
            break;
        }
    }
    // A scanner error is reported before the -fullscreen rule below, so it takes precedence.
    if (!scanner.error().empty())
        return ParsedSaverOptions::mistake(scanner.error());
    // This is checked after the loop because the last target given wins: "-root -window
    // -fullscreen" passes, "-fullscreen -root" is refused.
    if (options.fullscreen && options.target != TargetMode::own_window)
        return ParsedSaverOptions::mistake(
            "-fullscreen applies only to a window of its own, not with -root or -window-id");
    return ParsedSaverOptions::run(options);
}
