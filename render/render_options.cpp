// Parsing of the renderer's command line: every problem becomes one line naming it.
//
// Sections: values, the options, reading one option, the checks of the whole command line.
#include "render/render_options.h"

#include "core/frame_scaling.h"
#include "posix/option_scanner.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using ParsedRenderOptions = ParsedCommandLine<RenderOptions>;

// ---- Values ----------------------------------------------------------------------------------

bool parse_hex(const std::string& text, uint32_t& value) {
    // The 0x or 0X prefix is dropped only when something follows it.
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    // Eight hex digits at most, so the value fits 32 bits and the cast below loses nothing.
    // "FF0000" gives 0xFF0000, but "100000000" is refused.
    if (digits.empty() || digits.size() > 8)
        return false;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(digits.c_str(), &end, 16);
    // strtoul takes a leading sign itself, so a sign is refused here. end must reach the string's
    // end, so "FFG" is refused.
    if (*end != '\0' || digits[0] == '-' || digits[0] == '+')
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Exactly two commas are required: with none or one, second is npos, and a third comma makes the
// last find succeed. "F800,07E0,001F" splits into F800, 07E0 and 001F; an empty part such as
// ",FF,FF" fails in parse_hex.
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

// ---- The options -----------------------------------------------------------------------------

enum class RenderOption {
    // help keeps the code of its letter so that -h can name it. The others start at 256, above
    // every char, so no short-option letter can share their codes.
    help = 'h',
    frames = 256,
    bpp,
    masks,
    raw,
    png,
    picture,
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

// The scanner hands back each entry's last field as the code, which parse_render_options casts
// back to RenderOption. The all-zero entry ends the table.
constexpr option long_options[] = {
    {"help", no_argument, nullptr, int(RenderOption::help)},
    {"frames", required_argument, nullptr, int(RenderOption::frames)},
    {"bpp", required_argument, nullptr, int(RenderOption::bpp)},
    {"masks", required_argument, nullptr, int(RenderOption::masks)},
    {"raw", required_argument, nullptr, int(RenderOption::raw)},
    {"png", required_argument, nullptr, int(RenderOption::png)},
    {"picture", required_argument, nullptr, int(RenderOption::picture)},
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

constexpr const char* usage =
    "usage: zafimu-render [--picture IMAGE] [--frames N] [--bpp 8|16|24|32]\n"
    "                     [--masks R,G,B] [--raw FILE] [--png FILE]\n"
    "                     [--picture-png FILE] [--find-frame FILE [--max-frames N]]\n"
    "                     [--from F] [--every K] [--gif FILE [--gif-delay CS]]\n"
    "                     [--stream raw|y4m] [--scale K]\n"
    "       zafimu-render --help | --version\n"
    "  --picture IMAGE     the picture made from IMAGE, a PNG or JPEG file, shapes\n"
    "                      the stream instead of the embedded plant, in every output\n"
    "  --frames N          step the world N times after set-up (default 1)\n"
    "  --bpp B             bits per pixel of the frames of --raw, --png, --stream and\n"
    "                      --find-frame (default 32)\n"
    "  --masks R,G,B       channel masks in hex for 16, 24 and 32 bits\n"
    "                      (defaults: F800,07E0,001F at 16; FF0000,FF00,FF otherwise)\n"
    "  --raw FILE          write frame N's bytes, rows at a pitch of 640 x bytes per pixel\n"
    "  --png FILE          write frame N as a PNG\n"
    "  --picture-png FILE  write the picture that shapes the stream as a PNG: the\n"
    "                      embedded plant, or what --picture made of IMAGE\n"
    "  --find-frame FILE   print the number of the first frame, up to --max-frames\n"
    "                      (default 10000), whose raw bytes equal FILE (- reads\n"
    "                      standard input); exit 1 if none\n"
    "  --from F            first frame of the animated outputs (default 1)\n"
    "  --every K           keep every K-th frame of F..N in animated outputs (default 1)\n"
    "  --gif FILE          write frames F..N as an animated GIF, always at 8 bits per\n"
    "                      pixel\n"
    "  --gif-delay CS      hundredths of a second per GIF frame (default: real time)\n"
    "  --stream raw|y4m    write frames F..N to standard output, raw or as y4m\n"
    "  --scale K           every frame output (and --find-frame) at K times the size,\n"
    "                      each pixel a K x K square (1 to 8, default 1)\n"
    "A FILE of - is standard output. Every output is opened before the first\n"
    "frame, and none is written when one cannot be. A device, pipe or socket is\n"
    "written in place. A regular file is replaced whole or not at all, by a new\n"
    "file with the old one's mode and, where allowed, owner and group; other hard\n"
    "links keep the old bytes. Binary output never goes to a terminal.\n"
    "An IMAGE that gives no picture is one error line, and nothing is written.\n"
    "Options go by their full names only (--picture-png, never --picture-p), and an\n"
    "option that the outputs given would ignore is refused.\n"
    "Exit status: 0 done, 1 no frame found, 2 an error.\n"
    "Long renders show a progress bar with the time left on standard error when it\n"
    "is a terminal.\n";

// ---- Reading one option ----------------------------------------------------------------------

// The options the command line gives, whose defaults and effects depend on one another.
struct GivenOptions {
    // Every option whose value was read without refusal, so the checks can tell an option given at
    // its default value from one not given.
    std::set<RenderOption> options;
    // Held apart from RenderOptions until settle_masks, which checks them against the depth once
    // all options are read. A later --bpp can still change that depth.
    uint32_t mask_values[3] = {0, 0, 0}; // those of --masks

    bool has(RenderOption which) const { return options.count(which) != 0; }
};

// Reads a whole number from `least` to `most` into `field`; the refusal when it is none.
template <typename Number>
std::string read_count(const char* wanted, const char* value, long least, long most,
                       Number& field) {
    // On a refusal, field keeps its old value. The bounds keep the number within Number:
    // gif_delay_cs is an int read with at most 65535, and scale an int read with at most
    // largest_frame_scale.
    long number = 0;
    if (!parse_whole_number(value, least, most, number))
        return value_refusal(wanted, value);
    field = static_cast<Number>(number);
    return "";
}

// Where the file that an option names goes; nullptr for an option that names none.
std::string* named_path(RenderOption which, RenderOptions& options) {
    // Each of these six options stores its value as given; the only value check on a path is the
    // empty one in parse_render_options.
    switch (which) {
    case RenderOption::raw:
        return &options.raw_path;
    case RenderOption::png:
        return &options.png_path;
    case RenderOption::picture:
        return &options.picture_path;
    case RenderOption::picture_png:
        return &options.picture_png_path;
    case RenderOption::gif:
        return &options.gif_path;
    case RenderOption::find_frame:
        return &options.find_frame_path;
    default:
        return nullptr;
    }
}

// Reads the value of every option but --help and --version; the line that refuses it, if any.
std::string read_option(RenderOption which, const char* value, RenderOptions& options,
                        GivenOptions& given) {
    // A picture is read whole and from its start again, which a pipe does not allow.
    if (which == RenderOption::picture && std::strcmp(value, "-") == 0)
        return "--picture needs an image file; - (standard input) is not taken";
    // Path options return here, so the switch below sees only options whose values are numbers or
    // words.
    if (std::string* path = named_path(which, options)) {
        *path = value;
        return "";
    }
    // Read as a long first, so a non-number and an unsupported depth get the same refusal.
    long bits = 0;
    switch (which) {
    case RenderOption::frames:
        return read_count("--frames needs a whole number of 0 or more", value, 0, LONG_MAX,
                          options.frames);
    case RenderOption::bpp:
        // "12" parses but is refused as a depth; "abc" fails to parse. Both get the same line.
        if (!parse_whole_number(value, 0, LONG_MAX, bits) ||
            (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return value_refusal("--bpp must be 8, 16, 24 or 32", value);
        options.bits_per_pixel = static_cast<uint32_t>(bits);
        break;
    case RenderOption::masks:
        // Only stored here. Their fit and overlap are checked in settle_masks, after the depth is
        // final.
        if (!parse_masks(value, given.mask_values))
            return value_refusal("--masks needs three hex masks R,G,B", value);
        break;
    case RenderOption::max_frames:
        return read_count("--max-frames needs a whole number of 1 or more", value, 1, LONG_MAX,
                          options.max_frames);
    case RenderOption::from:
        return read_count("--from needs a whole number of 1 or more", value, 1, LONG_MAX,
                          options.first_frame);
    case RenderOption::every:
        return read_count("--every needs a whole number of 1 or more", value, 1, LONG_MAX,
                          options.every);
    case RenderOption::gif_delay:
        return read_count("--gif-delay needs hundredths of a second from 1 to 65535", value, 1,
                          65535, options.gif_delay_cs);
    case RenderOption::scale:
        // The upper bound is the core's largest_frame_scale, which is also the bound the frame
        // enlargement is built for.
        return read_count("--scale needs a whole number from 1 to 8", value, 1, largest_frame_scale,
                          options.scale);
    case RenderOption::stream:
        if (std::strcmp(value, "raw") != 0 && std::strcmp(value, "y4m") != 0)
            return value_refusal("--stream must be raw or y4m", value);
        // One option sets both the flag and the format, so a later --stream replaces the format of
        // an earlier one.
        options.stream = true;
        options.stream_y4m = std::strcmp(value, "y4m") == 0;
        break;
    // help and version never reach this function, and path options returned above.
    default:
        break;
    }
    return "";
}

// ---- The checks of the whole command line ----------------------------------------------------

// Which outputs the command line gives.
struct GivenOutputs {
    bool at_depth;   // --raw, --png, --stream or --find-frame: frames at --bpp with --masks
    bool gif;        // always at 8 bits per pixel
    bool animated;   // --gif or --stream: frames --from F to --frames N
    bool frames;     // any output of frames
    bool any;        // any output at all, --picture-png too
    bool find_frame; // a search, which writes no frame
};

// Derives every flag from non-empty paths and the stream flag. find_frame counts as at_depth
// because it compares raw bytes at --bpp and --masks.
GivenOutputs outputs_of(const RenderOptions& options) {
    GivenOutputs given;
    given.gif = !options.gif_path.empty();
    given.find_frame = !options.find_frame_path.empty();
    given.at_depth = !options.raw_path.empty() || !options.png_path.empty() || options.stream ||
                     given.find_frame;
    given.animated = given.gif || options.stream;
    given.frames = given.at_depth || given.gif;
    given.any = given.frames || !options.picture_png_path.empty();
    return given;
}

// The first option given that has no effect with the outputs given: the line that names it.
// Without any output the run only steps the world, a measurement of the step, which --frames,
// --bpp and --masks still shape.
std::string unused_option(const GivenOptions& given, const GivenOutputs& outputs,
                          const RenderOptions& options) {
    // The checks run in a fixed order and only the first failure is returned. With both --from and
    // --every unused, only --from is named.
    const std::string animated = " applies only to the animated outputs, --gif and --stream";
    if (given.has(RenderOption::from) && !outputs.animated)
        return "--from" + animated;
    if (given.has(RenderOption::every) && !outputs.animated)
        return "--every" + animated;
    if (given.has(RenderOption::gif_delay) && !outputs.gif)
        return "--gif-delay applies only to --gif";
    if (given.has(RenderOption::max_frames) && !outputs.find_frame)
        return "--max-frames applies only to --find-frame";
    // The search runs over frames 1 to --max-frames, so a --frames value would never be read.
    if (given.has(RenderOption::frames) && outputs.find_frame)
        return "--frames does not apply to --find-frame, which looks at frames 1 to --max-frames";
    // Only --picture-png is given: it writes the picture, so the frame options shape nothing. With
    // no output at all, any is false and these options pass, since the bare step still uses them.
    if (outputs.any && !outputs.frames) {
        const struct {
            RenderOption option;
            const char* name;
        } frame_options[] = {{RenderOption::frames, "--frames"},
                             {RenderOption::bpp, "--bpp"},
                             {RenderOption::masks, "--masks"},
                             {RenderOption::scale, "--scale"}};
        for (const auto& frame_option : frame_options) {
            if (given.has(frame_option.option))
                return std::string(frame_option.name) +
                       " does not apply to --picture-png, which writes the picture, not a frame";
        }
    }
    // Reached only when no output is given at all. --frames, --bpp and --masks still shape that
    // bare step, but --scale is refused.
    if (given.has(RenderOption::scale) && !outputs.any)
        return "--scale applies only to outputs: --raw, --png, --gif, --stream or --find-frame";
    const std::string gif_depth =
        " does not apply to --gif, which is always 8 bits per pixel (its palette is the 3-3-2 "
        "palette); --raw, --png and --stream take frames at --bpp";
    // A lone GIF has its depth forced to 8 later, which would drop masks or another depth without
    // effect. --bpp 8 itself is accepted, because it changes nothing.
    if (outputs.gif && !outputs.at_depth) {
        if (given.has(RenderOption::masks))
            return "--masks" + gif_depth;
        if (given.has(RenderOption::bpp) && options.bits_per_pixel != 8)
            return "--bpp " + std::to_string(options.bits_per_pixel) + gif_depth;
    }
    return "";
}

// Outputs that do not go together, options without effect, and the depth a GIF alone is drawn
// at; the line that refuses them.
std::string check_outputs(RenderOptions& options, const GivenOptions& given) {
    // The order matters. The combination check comes first, then unused options, then the range,
    // and only then the forced GIF depth. So unused_option still sees the --bpp that was given,
    // and --gif with --bpp 16 is refused rather than overwritten.
    const GivenOutputs outputs = outputs_of(options);
    // --find-frame only searches: it would draw none of these.
    if (outputs.find_frame &&
        (outputs.animated || !options.raw_path.empty() || !options.png_path.empty()))
        return "--find-frame does not combine with --raw, --png, --gif or --stream";
    const std::string unused = unused_option(given, outputs, options);
    if (!unused.empty())
        return unused;
    // Only animated outputs read the range. --gif with --from 5 and the default --frames 1 is
    // refused here.
    if (outputs.animated && options.first_frame > options.frames)
        return "--from " + std::to_string(options.first_frame) +
               " is after the last frame, --frames " + std::to_string(options.frames);
    // A GIF alone: the step draws its frames at 8 bits directly.
    if (outputs.gif && !outputs.at_depth)
        options.bits_per_pixel = 8;
    // The depth set above is the one settle_masks then checks the masks against.
    return "";
}

// The masks given, if they fit the depth, or the depth's defaults; the line that refuses them.
std::string settle_masks(RenderOptions& options, const GivenOptions& given) {
    // Without --masks, 16 bits gets the 5-6-5 layout, and every other depth keeps the
    // RenderOptions defaults FF0000, FF00 and FF.
    if (!given.has(RenderOption::masks)) {
        if (options.bits_per_pixel == 16) {
            options.red_mask = 0xF800;
            options.green_mask = 0x07E0;
            options.blue_mask = 0x001F;
        }
        return "";
    }
    // A lone GIF with --masks was already refused by unused_option, so this catches --masks with
    // an explicit --bpp 8 for the other outputs.
    if (options.bits_per_pixel == 8)
        return "--masks does not apply at 8 bits per pixel (the 3-3-2 palette)";
    const uint32_t* masks = given.mask_values;
    // The limit is 2 to the power of the depth. At 16 bits a mask must be below 0x10000, so FF0000
    // is refused; at 32 bits every 32-bit mask passes.
    const uint64_t limit =
        options.bits_per_pixel == 32 ? 0x100000000ull : (1ull << options.bits_per_pixel);
    for (int channel = 0; channel < 3; ++channel) {
        if (masks[channel] >= limit)
            return "--masks: a mask does not fit in " + std::to_string(options.bits_per_pixel) +
                   " bits";
    }
    // Any shared bit counts as an overlap: F800 and 0FE0 share 0x0800.
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
        return "--masks: the masks overlap";
    // Checked after the overlap test, which a zero mask always passes.
    if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0)
        return "--masks: a colour channel has no bits";
    options.red_mask = masks[0];
    options.green_mask = masks[1];
    options.blue_mask = masks[2];
    return "";
}

} // namespace

// The name, the usage for --help, and the hint that follows each mistake line.
ProgramTexts render_program_texts() {
    return {render_program, usage, " (see --help)"};
}

// Options take effect in the order given, and a repeated option overwrites the earlier value. Help
// or version returns at once, but only after the options before it were read: "--frames x --help"
// is a mistake, while "--help --frames x" prints the help.
ParsedRenderOptions parse_render_options(int argc, const char* const* argv) {
    RenderOptions options;
    GivenOptions given;
    // "h" lets -h name --help. OptionNames::full makes a shortened long name a scanner error
    // instead of a match.
    OptionScanner scanner(argc, argv, long_options, OptionSpelling::double_dash, OptionNames::full,
                          "h");
    int code = 0;
    const char* value = nullptr;
    while (scanner.next(code, value)) {
        const RenderOption which = static_cast<RenderOption>(code);
        if (which == RenderOption::help)
            return ParsedRenderOptions::help();
        if (which == RenderOption::version)
            return ParsedRenderOptions::version();
        // An empty path passes read_option and is refused by the next check; an option without a
        // value has value nullptr and skips that check.
        const std::string refused = read_option(which, value, options, given);
        if (!refused.empty())
            return ParsedRenderOptions::mistake(refused);
        if (value != nullptr && *value == '\0')
            return ParsedRenderOptions::mistake("option " + scanner.spelled(code) +
                                                " needs a non-empty value");
        // Recorded only after the value was accepted, so has() means the value in options or
        // mask_values is the one given.
        given.options.insert(which);
    }
    // The loop also stops on a scanner error. A non-empty error text is what tells that stop apart
    // from the end of the arguments.
    if (!scanner.error().empty())
        return ParsedRenderOptions::mistake(scanner.error());
    // settle_masks runs only once check_outputs has passed, because it needs the depth that
    // check_outputs may force to 8.
    std::string refused = check_outputs(options, given);
    if (refused.empty())
        refused = settle_masks(options, given);
    if (!refused.empty())
        return ParsedRenderOptions::mistake(refused);
    return ParsedRenderOptions::run(options);
}
