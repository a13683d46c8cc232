// libFuzzer target for the X11 saver's command line: the shared checks of option_parser_fuzz.h,
// every accepted command line gives options the saver can use, and every window id that is
// accepted reads back the same in decimal and in hex.
#include "tests/fuzz/option_parser_fuzz.h"
#include "x11/saver_options.h"

#include <cstdio>
#include <tuple>

namespace {

const KnownOption known_options[] = {
    {"help", 0, false},     {"h", 0, false},       {"root", 1, false},   {"window", 2, false},
    {"window-id", 3, true}, {"delay", 4, true},    {"fps", 5, false},    {"fullscreen", 6, false},
    {"no-shm", 7, false},   {"frames", 8, true},   {"display", 9, true}, {"version", 10, false},
    {"scale", 11, true},    {"picture", 12, true},
};

auto fields(const ParsedCommandLine<SaverOptions>& p) {
    const SaverOptions& o = p.options;
    return std::tie(p.ok, p.show_help, p.show_version, p.error, o.target, o.window_id, o.delay_us,
                    o.show_fps, o.fullscreen, o.use_shm, o.frame_limit, o.display_name, o.scale,
                    o.picture_path);
}

void require_usable(const SaverOptions& o) {
    require(o.delay_us >= 0 && o.delay_us <= longest_frame_delay_us);
    require(o.frame_limit >= 0);
    require(o.scale == auto_frame_scale || (o.scale >= 1 && o.scale <= 8));
    require(!o.fullscreen || o.target == TargetMode::own_window);
    require(o.target != TargetMode::window_id || (o.window_id >= 1 && o.window_id <= 0x1FFFFFFF));
}

void require_window_id_round_trip(const std::string& text) {
    unsigned long id = 0;
    if (!parse_window_id(text.c_str(), id))
        return;
    require(id >= 1 && id <= 0x1FFFFFFF);
    for (const char* format : {"%lu", "0x%lx", "0X%lX"}) {
        char written[32];
        std::snprintf(written, sizeof written, format, id);
        unsigned long back = 0;
        require(parse_window_id(written, back) && back == id);
    }
}

// "-name" or "--name".
size_t dashes(const std::string& text) {
    if (text.size() < 2 || text[0] != '-')
        return 0;
    return text[1] == '-' ? 2 : 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unique abbreviations are taken, as hacks take them.
    fuzz_option_parser("zafimu", data, size, parse_saver_options, fields, known_options, dashes,
                       true, require_usable);
    // Every window id the parser accepts reads back the same in decimal and in hex.
    const ArgumentList arguments("zafimu", data, size);
    for (int i = 1; i < arguments.count(); ++i)
        require_window_id_round_trip(arguments.text(i));
    return 0;
}
