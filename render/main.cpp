// zafimu-render: sets the world up with the embedded picture, steps it N frames into memory and
// writes the last frame (raw or PNG), a range of frames (animated GIF, raw or y4m stream) and, if
// asked, the picture itself.
#include "core/frame.h"
#include "core/frame_scaling.h"
#include "core/monotonic_clock.h"
#include "core/world_setup.h"
#include "render/frame_image.h"
#include "render/frame_stream.h"
#include "render/gif_output.h"
#include "render/output_file.h"
#include "render/progress_bar.h"
#include "render/render_options.h"
#include "zafimu_version.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Exit status 1 is kept for "no frame matched"; every error ends with 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "zafimu-render: %s\n", message.c_str());
    return 2;
}

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    return write_output_file(
        path, [&](std::FILE* stream) { return write_png(stream, image); }, error);
}

bool write_raw_file(const std::string& path, const MemoryFrame& frame, std::string& error) {
    return write_output_file(
        path,
        [&](std::FILE* stream) {
            return std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stream) ==
                   frame.bytes.size();
        },
        error);
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        error = "cannot read '" + path + "'";
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = std::ferror(stream) == 0;
    std::fclose(stream);
    if (!ok)
        error = "cannot read '" + path + "'";
    return ok;
}

// The frame the step draws, and what the outputs take: the frame itself or, with --scale, its
// enlargement.
struct Frames {
    MemoryFrame frame;
    std::optional<MemoryFrame> enlarged;
    int scale;

    explicit Frames(const RenderOptions& options)
        : frame(options.bits_per_pixel, options.red_mask, options.green_mask, options.blue_mask),
          scale(options.scale) {
        if (scale > 1)
            enlarged.emplace(options.bits_per_pixel, options.red_mask, options.green_mask,
                             options.blue_mask, world_width * scale, world_height * scale);
    }

    const MemoryFrame& output() const { return enlarged ? *enlarged : frame; }

    // Steps the world into the frame and scales it for the outputs.
    const MemoryFrame& next(ParticleWorld& world) {
        render_frame_into(world, frame.target, frame.format);
        if (enlarged)
            enlarge_frame(frame.target, frame.format.bytes_per_pixel, scale, enlarged->target);
        return output();
    }
};

// Steps the world until a frame equals the wanted bytes; prints its number.
int find_frame(const RenderOptions& options, Frames& frames) {
    std::vector<uint8_t> wanted;
    std::string error;
    if (!read_whole_file(options.find_frame_path, wanted, error))
        return fail(error);
    const size_t frame_size = frames.output().bytes.size();
    if (wanted.size() != frame_size)
        return fail("'" + options.find_frame_path + "' holds " + std::to_string(wanted.size()) +
                    " bytes, a frame at this depth and scale has " + std::to_string(frame_size));
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), embedded_picture());
    for (long number = 1; number <= options.max_frames; ++number) {
        if (frames.next(world).bytes == wanted) {
            std::printf("frame %ld\n", number);
            return 0;
        }
    }
    std::printf("no frame up to %ld matches\n", options.max_frames);
    return 1;
}

bool in_animated_range(const RenderOptions& options, long number) {
    return number >= options.first_frame && (number - options.first_frame) % options.every == 0;
}

// Steps frames 1..N; the frames of the animated range also go to the GIF and the stream, when
// they are given.
bool render_frames(const RenderOptions& options, Frames& frames, GifAnimationWriter* gif,
                   std::FILE* stream, std::string& error) {
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), embedded_picture());
    const StreamFormat format = options.stream_y4m ? StreamFormat::y4m : StreamFormat::raw;
    ProgressBar progress(stderr, isatty(STDERR_FILENO) == 1, options.frames, monotonic_us());
    for (long number = 1; number <= options.frames; ++number) {
        const MemoryFrame& frame = frames.next(world);
        if (in_animated_range(options, number)) {
            if (gif != nullptr && !gif->add_frame(frame.bytes.data(), frame.target.pitch)) {
                error = "cannot write '" + options.gif_path + "'";
                break;
            }
            if (stream != nullptr && !write_stream_frame(stream, format, frame)) {
                error = "cannot write frames to standard output";
                break;
            }
        }
        progress.update(number, monotonic_us());
    }
    progress.finish();
    return error.empty();
}

// At most one output may go to standard output ("-", --stream, or the answer of --find-frame),
// and binary data never goes to a terminal.
bool check_standard_output(const RenderOptions& options, std::string& error) {
    int outputs = options.stream ? 1 : 0;
    for (const std::string* path :
         {&options.raw_path, &options.png_path, &options.picture_png_path, &options.gif_path})
        outputs += *path == standard_output_path ? 1 : 0;
    if (outputs > 1 || (outputs == 1 && !options.find_frame_path.empty())) {
        error = "only one output can go to standard output";
        return false;
    }
    if (outputs == 1 && isatty(STDOUT_FILENO) == 1) {
        error = options.stream
                    ? "--stream writes binary frames: send standard output to a file or a pipe"
                    : "'-' writes binary data: send standard output to a file or a pipe";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ParsedOptions parsed = parse_render_options(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "zafimu-render: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(render_usage(), stdout);
        return 0;
    }
    if (parsed.show_version) {
        std::puts("zafimu-render " ZAFIMU_VERSION);
        return 0;
    }
    const RenderOptions& options = parsed.options;
    std::string error;
    if (!check_standard_output(options, error))
        return fail(error);
    // A reader of standard output or of a pipe that quits early becomes a write error.
    std::signal(SIGPIPE, SIG_IGN);

    if (!options.picture_png_path.empty() &&
        !write_png_file(options.picture_png_path, picture_to_image(embedded_picture()), error))
        return fail(error);

    Frames frames(options);
    const MemoryFrame& output = frames.output();
    const int width = static_cast<int>(output.target.width);
    const int height = static_cast<int>(output.target.height);
    if (!options.find_frame_path.empty())
        return find_frame(options, frames);

    std::FILE* stream = nullptr;
    if (options.stream) {
        stream = stdout;
        if (!write_stream_header(stream, options.stream_y4m ? StreamFormat::y4m : StreamFormat::raw,
                                 options.every, width, height))
            return fail("cannot write frames to standard output");
    }
    std::string render_error;
    if (!options.gif_path.empty()) {
        const int delay =
            options.gif_delay_cs != 0 ? options.gif_delay_cs : gif_delay_for_steps(options.every);
        const bool written = write_output_file(
            options.gif_path,
            [&](std::FILE* file) {
                GifAnimationWriter gif;
                const bool opened = gif.open(file, delay, width, height);
                const bool rendered =
                    opened && render_frames(options, frames, &gif, stream, render_error);
                return gif.close() && rendered;
            },
            error);
        if (!render_error.empty())
            return fail(render_error);
        if (!written)
            return fail(error);
    } else if (!render_frames(options, frames, nullptr, stream, render_error)) {
        return fail(render_error);
    }
    if (stream != nullptr && std::fflush(stream) != 0)
        return fail("cannot write frames to standard output");

    if (!options.raw_path.empty() && !write_raw_file(options.raw_path, output, error))
        return fail(error);
    if (!options.png_path.empty() &&
        !write_png_file(options.png_path, frame_to_image(output), error))
        return fail(error);
    return 0;
}
