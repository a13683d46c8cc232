// libFuzzer target for zafimu-render's command line: the shared checks of option_parser_fuzz.h,
// long options only by their full names, and every accepted command line gives options the
// renderer can use.
#include "core/pixel_encoding.h"
#include "render/render_options.h"
#include "tests/fuzz/option_parser_fuzz.h"

#include <tuple>

namespace {

const KnownOption known_options[] = {
    {"help", 0, false},       {"frames", 1, true},     {"bpp", 2, true},
    {"masks", 3, true},       {"raw", 4, true},        {"png", 5, true},
    {"picture-png", 6, true}, {"find-frame", 7, true}, {"max-frames", 8, true},
    {"from", 9, true},        {"every", 10, true},     {"gif", 11, true},
    {"gif-delay", 12, true},  {"stream", 13, true},    {"version", 14, false},
    {"scale", 15, true},      {"picture", 16, true},
};

auto fields(const ParsedCommandLine<RenderOptions>& p) {
    const RenderOptions& o = p.options;
    return std::tie(p.ok, p.show_help, p.show_version, p.error, o.frames, o.bits_per_pixel,
                    o.red_mask, o.green_mask, o.blue_mask, o.raw_path, o.png_path, o.picture_path,
                    o.picture_png_path, o.find_frame_path, o.max_frames, o.first_frame, o.every,
                    o.gif_path, o.gif_delay_cs, o.stream, o.stream_y4m, o.scale);
}

void require_usable(const RenderOptions& o) {
    require(o.bits_per_pixel == 8 || o.bits_per_pixel == 16 || o.bits_per_pixel == 24 ||
            o.bits_per_pixel == 32);
    require(o.frames >= 0 && o.max_frames >= 1 && o.first_frame >= 1 && o.every >= 1);
    require(o.gif_delay_cs >= 0 && o.gif_delay_cs <= 65535);
    // A GIF is at 8 bits; the other frame outputs at any depth.
    const bool at_depth = !o.raw_path.empty() || !o.png_path.empty() || o.stream;
    require(o.gif_path.empty() || at_depth || o.bits_per_pixel == 8);
    require(!o.stream_y4m || o.stream);
    require(o.scale >= 1 && o.scale <= 8);
    // The picture is a file to read from its start, never standard input.
    require(o.picture_path != "-");
    const bool animated = !o.gif_path.empty() || o.stream;
    require(!animated || (o.find_frame_path.empty() && o.first_frame <= o.frames));
    // No option is accepted where the outputs given would ignore it: it keeps its default.
    require(animated || (o.first_frame == 1 && o.every == 1));
    require(!o.gif_path.empty() || o.gif_delay_cs == 0);
    require(!o.find_frame_path.empty() || o.max_frames == 10000);
    require(o.find_frame_path.empty() || o.frames == 1);
    if (o.bits_per_pixel == 8)
        return;
    // Three disjoint channels that fit the pixel, each with at least one bit.
    const uint64_t limit = 1ull << o.bits_per_pixel;
    require(o.red_mask < limit && o.green_mask < limit && o.blue_mask < limit);
    require((o.red_mask & o.green_mask) == 0 && (o.red_mask & o.blue_mask) == 0 &&
            (o.green_mask & o.blue_mask) == 0);
    require(o.red_mask != 0 && o.green_mask != 0 && o.blue_mask != 0);
    // The frame's pixel format puts every colour inside the masks.
    PixelFormatInfo format;
    derive_pixel_format(format, o.bits_per_pixel, o.red_mask, o.green_mask, o.blue_mask);
    const uint32_t all = o.red_mask | o.green_mask | o.blue_mask;
    for (const uint8_t level : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
        require((encode_pixel(format, level, level, level) & ~all) == 0);
        require(encode_pixel(format, level, 0, 0) != 0 || level < 0x80);
    }
}

// "--name": two dashes; nothing else spells an accepted option.
size_t dashes(const std::string& text) {
    return text.size() > 2 && text.compare(0, 2, "--") == 0 ? 2 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_option_parser("zafimu-render", data, size, parse_render_options, fields, known_options,
                       dashes, false, require_usable);
    return 0;
}
