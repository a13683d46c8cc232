// Command line of the X11 saver, parsed without touching the display so it can be tested alone.
#pragma once

#include "core/frame_scaling.h"
#include "posix/command_line.h"

#include <cstdint>
#include <string>

// The name the saver gives itself in every message.
constexpr const char* saver_program = "zafimu";

// Where the frames go.
enum class TargetMode {
    own_window, // a window of its own (the default)
    root,       // $XSCREENSAVER_WINDOW when set, else the root window
    window_id,  // a window that another program created
};

constexpr long default_frame_delay_us = 16667; // one frame per 1/60 s
constexpr long longest_frame_delay_us = 60000000;

struct SaverOptions {
    TargetMode target = TargetMode::own_window;
    unsigned long window_id = 0;            // set when target is window_id
    long delay_us = default_frame_delay_us; // time from the start of one frame to the next
    bool show_fps = false;
    bool fullscreen = false;      // own window only
    bool use_shm = true;          // MIT-SHM when the server offers it
    long frame_limit = 0;         // end after this many frames; 0: run until stopped
    int scale = auto_frame_scale; // whole multiple 1 to 8, or the largest that fits
    std::string display_name;     // empty: $DISPLAY
    std::string picture_path;     // the image whose picture shapes the stream; empty: the plant
};

// Reads argv[1..argc-1]. Every option takes one or two leading dashes and, as hacks' options do,
// any unique abbreviation (-fulls); of -root, -window and -window-id the last one given wins, and
// of several -picture the last (an empty one: the embedded plant). The picture file is not looked
// at here.
ParsedCommandLine<SaverOptions> parse_saver_options(int argc, const char* const* argv);

// Reads a window id in decimal or 0x hex; false unless it is a possible X resource id (1 to
// 0x1FFFFFFF).
bool parse_window_id(const char* text, unsigned long& id);

// The saver's name, its usage for --help, and the synopsis that ends a command-line mistake.
ProgramTexts saver_program_texts();
