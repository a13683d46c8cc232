// Command-line options of the headless renderer.
#pragma once

#include <cstdint>
#include <string>

struct RenderOptions {
    long frames = 1;          // frame 1 is the first step after set-up
    uint32_t bits_per_pixel = 32;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;
    std::string raw_path;     // raw bytes of the last frame
    std::string png_path;     // the last frame as a PNG
    std::string picture_png_path; // the embedded picture as a PNG
    std::string find_frame_path;  // raw frame to look for among frames 1..max_frames
    long max_frames = 10000;
};

struct ParsedOptions {
    bool ok = false;
    bool show_help = false;
    std::string error; // one line naming the problem when !ok
    RenderOptions options;
};

// Reads argv[1..argc-1]. Masks default by depth unless --masks is given.
ParsedOptions parse_render_options(int argc, const char* const* argv);

// Usage text for --help.
const char* render_usage();
