// Command-line options of the headless renderer.
#pragma once

#include "posix/command_line.h"

#include <cstdint>
#include <string>

// The name the renderer gives itself in every message.
constexpr const char* render_program = "zafimu-render";

struct RenderOptions {
    long frames = 1;              // frame 1 is the first step after set-up
    uint32_t bits_per_pixel = 32; // of every frame output but the GIF
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;
    std::string raw_path;         // raw bytes of the last frame
    std::string png_path;         // the last frame as a PNG
    std::string picture_path;     // the image whose picture shapes the stream; empty: the plant
    std::string picture_png_path; // the picture that shapes the stream, as a PNG
    std::string find_frame_path;  // raw frame to look for among frames 1..max_frames
    long max_frames = 10000;
    // Animated output: frames first_frame..frames, keeping every `every`-th.
    long first_frame = 1;
    long every = 1;
    std::string gif_path;    // animated GIF of the range (frames at 8 bits per pixel)
    int gif_delay_cs = 0;    // 0: as close to real time as GIF allows
    bool stream = false;     // the range on standard output
    bool stream_y4m = false; // y4m instead of raw frames
    int scale = 1; // every frame pixel of the outputs becomes a scale x scale square (1 to 8)
};

// Reads argv[1..argc-1]. Long options go by their full names only: a shortened one is a mistake,
// so that no abbreviation can name a file to write (--picture-p for --picture-png). Masks default
// by depth unless --masks is given. --picture goes with every output and without any (the step
// alone is then measured with that picture), but never names standard input. The depth is that of
// --raw, --png, --stream and --find-frame; a GIF is always 8 bits per pixel, so with a GIF as the
// only frame output the depth becomes 8, and --masks or another --bpp is refused.
ParsedCommandLine<RenderOptions> parse_render_options(int argc, const char* const* argv);

// The renderer's name, its usage for --help, and the hint that ends a command-line mistake.
ProgramTexts render_program_texts();
