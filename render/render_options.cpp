// Parsing of the renderer's command line: every problem becomes one line naming it.
#include "render/render_options.h"

#include "core/frame_scaling.h"
#include "posix/option_scanner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool parse_count(const char* text, long& value) {
    if (*text == '\0' || *text == '-' || *text == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

bool parse_hex(const std::string& text, uint32_t& value) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 8)
        return false;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(digits.c_str(), &end, 16);
    if (*end != '\0' || digits[0] == '-' || digits[0] == '+')
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool parse_masks(const char* text, uint32_t masks[3]) {
    std::string all = text;
    size_t first = all.find(',');
    size_t second = first == std::string::npos ? first : all.find(',', first + 1);
    if (second == std::string::npos || all.find(',', second + 1) != std::string::npos)
        return false;
    return parse_hex(all.substr(0, first), masks[0]) &&
           parse_hex(all.substr(first + 1, second - first - 1), masks[1]) &&
           parse_hex(all.substr(second + 1), masks[2]);
}

enum class RenderOption {
    help = 'h',
    frames = 256,
    bpp,
    masks,
    raw,
    png,
    picture_png,
    find_frame,
    max_frames,
    from,
    every,
    gif,
    gif_delay,
    stream,
    scale,
    version,
};

constexpr option long_options[] = {
    {"help", no_argument, nullptr, int(RenderOption::help)},
    {"frames", required_argument, nullptr, int(RenderOption::frames)},
    {"bpp", required_argument, nullptr, int(RenderOption::bpp)},
    {"masks", required_argument, nullptr, int(RenderOption::masks)},
    {"raw", required_argument, nullptr, int(RenderOption::raw)},
    {"png", required_argument, nullptr, int(RenderOption::png)},
    {"picture-png", required_argument, nullptr, int(RenderOption::picture_png)},
    {"find-frame", required_argument, nullptr, int(RenderOption::find_frame)},
    {"max-frames", required_argument, nullptr, int(RenderOption::max_frames)},
    {"from", required_argument, nullptr, int(RenderOption::from)},
    {"every", required_argument, nullptr, int(RenderOption::every)},
    {"gif", required_argument, nullptr, int(RenderOption::gif)},
    {"gif-delay", required_argument, nullptr, int(RenderOption::gif_delay)},
    {"stream", required_argument, nullptr, int(RenderOption::stream)},
    {"scale", required_argument, nullptr, int(RenderOption::scale)},
    {"version", no_argument, nullptr, int(RenderOption::version)},
    {nullptr, 0, nullptr, 0},
};

// The message keeps to one printable line even when it quotes an argument that holds control
// characters.
ParsedOptions failure(const std::string& message) {
    ParsedOptions parsed;
    parsed.error = option_error(message);
    return parsed;
}

} // namespace

const char* render_usage() {
    return "usage: zafimu-render [--frames N] [--bpp 8|16|24|32] [--masks R,G,B]\n"
           "                     [--raw FILE] [--png FILE] [--picture-png FILE]\n"
           "                     [--find-frame FILE [--max-frames N]]\n"
           "                     [--from F] [--every K] [--gif FILE [--gif-delay CS]]\n"
           "                     [--stream raw|y4m] [--scale K]\n"
           "       zafimu-render --help | --version\n"
           "  --frames N          step the world N times after set-up (default 1)\n"
           "  --bpp B             bits per pixel of the frame (default 32)\n"
           "  --masks R,G,B       channel masks in hex for 16, 24 and 32 bits\n"
           "                      (defaults: F800,07E0,001F at 16; FF0000,FF00,FF otherwise)\n"
           "  --raw FILE          write frame N's bytes, rows at a pitch of 640 x bytes per pixel\n"
           "  --png FILE          write frame N as a PNG\n"
           "  --picture-png FILE  write the embedded picture as a PNG\n"
           "  --find-frame FILE   print the number of the first frame, up to --max-frames\n"
           "                      (default 10000), whose raw bytes equal FILE (- reads\n"
           "                      standard input); exit 1 if none\n"
           "  --from F            first frame of the animated outputs (default 1)\n"
           "  --every K           keep every K-th frame of F..N in animated outputs (default 1)\n"
           "  --gif FILE          write frames F..N as an animated GIF (at 8 bits per pixel)\n"
           "  --gif-delay CS      hundredths of a second per GIF frame (default: real time)\n"
           "  --stream raw|y4m    write frames F..N to standard output, raw or as y4m\n"
           "  --scale K           every output (and --find-frame) at K times the size, each\n"
           "                      pixel a K x K square (1 to 8, default 1)\n"
           "A FILE of - is standard output. Every output is opened before the first\n"
           "frame, and none is written when one cannot be. A device, pipe or socket is\n"
           "written in place. A regular file is replaced whole or not at all, by a new\n"
           "file with the old one's mode and, where allowed, owner and group; other hard\n"
           "links keep the old bytes. Binary output never goes to a terminal.\n"
           "Exit status: 0 done, 1 no frame found, 2 an error.\n"
           "Long renders show a progress bar with the time left on standard error when it\n"
           "is a terminal.\n";
}

ParsedOptions parse_render_options(int argc, const char* const* argv) {
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    bool masks_given = false;
    bool bits_given = false;
    uint32_t masks[3] = {0, 0, 0};

    OptionScanner scanner(argc, argv, long_options, OptionSpelling::double_dash, "h");
    int code = 0;
    const char* value = nullptr;
    while (scanner.next(code, value)) {
        const RenderOption which = static_cast<RenderOption>(code);

        switch (which) {
        case RenderOption::help:
            parsed.ok = true;
            parsed.show_help = true;
            return parsed;
        case RenderOption::version:
            parsed.ok = true;
            parsed.show_version = true;
            return parsed;
        case RenderOption::frames:
            if (!parse_count(value, options.frames) || options.frames < 0)
                return failure(std::string("--frames needs a whole number of 0 or more, not '") +
                               value + "'");
            break;
        case RenderOption::bpp: {
            long bits = 0;
            if (!parse_count(value, bits) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return failure(std::string("--bpp must be 8, 16, 24 or 32, not '") + value + "'");
            options.bits_per_pixel = static_cast<uint32_t>(bits);
            bits_given = true;
            break;
        }
        case RenderOption::masks:
            if (!parse_masks(value, masks))
                return failure(std::string("--masks needs three hex masks R,G,B, not '") + value +
                               "'");
            masks_given = true;
            break;
        case RenderOption::max_frames:
            if (!parse_count(value, options.max_frames) || options.max_frames < 1)
                return failure(
                    std::string("--max-frames needs a whole number of 1 or more, not '") + value +
                    "'");
            break;
        case RenderOption::from:
            if (!parse_count(value, options.first_frame) || options.first_frame < 1)
                return failure(std::string("--from needs a whole number of 1 or more, not '") +
                               value + "'");
            break;
        case RenderOption::every:
            if (!parse_count(value, options.every) || options.every < 1)
                return failure(std::string("--every needs a whole number of 1 or more, not '") +
                               value + "'");
            break;
        case RenderOption::gif_delay: {
            long delay = 0;
            if (!parse_count(value, delay) || delay < 1 || delay > 65535)
                return failure(std::string("--gif-delay needs hundredths of a second from 1 to "
                                           "65535, not '") +
                               value + "'");
            options.gif_delay_cs = static_cast<int>(delay);
            break;
        }
        case RenderOption::gif:
            options.gif_path = value;
            break;
        case RenderOption::stream:
            if (std::strcmp(value, "raw") != 0 && std::strcmp(value, "y4m") != 0)
                return failure(std::string("--stream must be raw or y4m, not '") + value + "'");
            options.stream = true;
            options.stream_y4m = std::strcmp(value, "y4m") == 0;
            break;
        case RenderOption::find_frame:
            options.find_frame_path = value;
            break;
        case RenderOption::scale: {
            long scale = 0;
            if (!parse_count(value, scale) || scale < 1 || scale > largest_frame_scale)
                return failure(std::string("--scale needs a whole number from 1 to 8, not '") +
                               value + "'");
            options.scale = static_cast<int>(scale);
            break;
        }
        case RenderOption::raw:
            options.raw_path = value;
            break;
        case RenderOption::png:
            options.png_path = value;
            break;
        case RenderOption::picture_png:
            options.picture_png_path = value;
            break;
        }
        if (value != nullptr && *value == '\0')
            return failure("option " + scanner.spelled(code) + " needs a non-empty value");
    }
    if (!scanner.error().empty())
        return failure(scanner.error());

    const bool animated = !options.gif_path.empty() || options.stream;
    // --find-frame only searches: it would draw none of these.
    const bool frame_outputs = animated || !options.raw_path.empty() || !options.png_path.empty();
    if (frame_outputs && !options.find_frame_path.empty())
        return failure("--find-frame does not combine with --raw, --png, --gif or --stream");
    if (animated && options.first_frame > options.frames)
        return failure("--from " + std::to_string(options.first_frame) +
                       " is after the last frame, --frames " + std::to_string(options.frames));
    if (!options.gif_path.empty()) {
        if (bits_given && options.bits_per_pixel != 8)
            return failure("--gif needs 8 bits per pixel (its palette is the 3-3-2 palette)");
        options.bits_per_pixel = 8;
    }

    if (masks_given) {
        if (options.bits_per_pixel == 8)
            return failure("--masks does not apply at 8 bits per pixel (the 3-3-2 palette)");
        const uint64_t limit =
            options.bits_per_pixel == 32 ? 0x100000000ull : (1ull << options.bits_per_pixel);
        for (uint32_t mask : masks) {
            if (mask >= limit)
                return failure("--masks: a mask does not fit in " +
                               std::to_string(options.bits_per_pixel) + " bits");
        }
        if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
            return failure("--masks: the masks overlap");
        if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0)
            return failure("--masks: a colour channel has no bits");
        options.red_mask = masks[0];
        options.green_mask = masks[1];
        options.blue_mask = masks[2];
    } else if (options.bits_per_pixel == 16) {
        options.red_mask = 0xF800;
        options.green_mask = 0x07E0;
        options.blue_mask = 0x001F;
    }
    parsed.ok = true;
    return parsed;
}
