// zafimu: the particle animation as an X11 program that runs in its own window, full screen, or
// as a hack of the XScreenSaver daemon.
#include "posix/error_line.h"
#include "x11/saver_options.h"
#include "x11/x11_saver.h"
#include "zafimu_version.h"

#include <cstdio>

int main(int argc, char** argv) {
    const ParsedSaverOptions parsed = parse_saver_options(argc, argv);
    if (!parsed.ok) {
        print_error_line(saver_program, parsed.error + "; " + saver_synopsis());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(saver_usage(), stdout);
        return 0;
    }
    if (parsed.show_version) {
        std::puts("zafimu " ZAFIMU_VERSION);
        return 0;
    }
    return run_x11_saver(parsed.options);
}
