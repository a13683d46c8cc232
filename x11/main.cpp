// zafimu: the particle animation as an X11 program that runs in its own window, full screen, or
// as a hack of the XScreenSaver daemon.
#include "x11/saver_options.h"
#include "x11/x11_saver.h"

int main(int argc, char** argv) {
    const ParsedCommandLine<SaverOptions> parsed = parse_saver_options(argc, argv);
    if (const std::optional<int> status = answer_without_running(parsed, saver_program_texts()))
        return *status;
    return run_x11_saver(parsed.options);
}
