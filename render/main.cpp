// zafimu-render: sets the world up with the embedded picture or one made from an image file, steps
// it N frames into memory and writes the last frame (raw or PNG), a range of frames (animated GIF,
// raw or y4m stream) and, if asked, the picture itself.
#include "core/monotonic_clock.h"
#include "core/world_geometry.h"
#include "core/world_setup.h"
#include "posix/broken_pipe.h"
#include "posix/chosen_picture.h"
#include "posix/error_line.h"
#include "render/frame_file.h"
#include "render/frame_image.h"
#include "render/frame_stream.h"
#include "render/gif_output.h"
#include "render/interrupt_cleanup.h"
#include "render/output_file.h"
#include "render/progress_bar.h"
#include "render/render_options.h"
#include "render/rendered_frames.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Exit status 1 is kept for "no frame matched"; every error ends with 2.
int fail(const std::string& message) {
    print_error_line(render_program, message);
    return 2;
}

std::string stream_failure(int error_number) {
    std::string text = "cannot write frames to standard output";
    if (error_number != 0)
        text += ": " + write_failure_reason(error_number);
    return text;
}

// The picture the world is set up with: the embedded plant, or what `chosen` holds of --picture's
// file; nullptr, with chosen.error set, when that file gives none.
const Picture* chosen_picture(const RenderOptions& options, PictureFile& chosen) {
    if (options.picture_path.empty())
        return &embedded_picture();
    chosen = read_chosen_picture(render_program, options.picture_path);
    return chosen.error.empty() ? &chosen.picture.view() : nullptr;
}

// Steps the world until a frame equals the wanted bytes; prints its number.
int find_frame(const RenderOptions& options, const Picture& picture, RenderedFrames& frames,
               const std::vector<uint8_t>& wanted) {
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), picture);
    for (long number = 1; number <= options.max_frames; ++number) {
        frames.step(world);
        if (frames.output().bytes == wanted) {
            std::printf("frame %ld\n", number);
            return 0;
        }
        if (number == options.max_frames)
            break; // before ++number could pass the largest count
    }
    std::printf("no frame up to %ld matches\n", options.max_frames);
    return 1;
}

bool in_animated_range(const RenderOptions& options, long number) {
    return number >= options.first_frame && (number - options.first_frame) % options.every == 0;
}

// An output file and the option that named it.
struct NamedOutput {
    const char* option;
    OutputFile file;
};

// Steps frames 1..N; the frames of the animated range also go to the GIF and the stream, when
// they are given.
bool render_frames(const RenderOptions& options, const Picture& picture, RenderedFrames& frames,
                   GifAnimationWriter* gif, const OutputFile* gif_file, std::FILE* stream,
                   std::string& error) {
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), picture);
    const StreamFormat format = options.stream_y4m ? StreamFormat::y4m : StreamFormat::raw;
    ProgressBar progress(stderr, isatty(STDERR_FILENO) == 1, options.frames, monotonic_us());
    for (long number = 1; number <= options.frames; ++number) {
        frames.step(world);
        if (in_animated_range(options, number)) {
            errno = 0;
            if (gif != nullptr) {
                const MemoryFrame& gif_frame = frames.gif_output(world);
                if (!gif->add_frame(gif_frame.bytes.data(), gif_frame.target.pitch)) {
                    error = gif_file->failure(errno);
                    break;
                }
            }
            if (stream != nullptr && !write_stream_frame(stream, format, frames.output())) {
                error = stream_failure(errno);
                break;
            }
        }
        progress.update(number, monotonic_us());
        if (number == options.frames)
            break; // before ++number could pass the largest count
    }
    progress.finish();
    return error.empty();
}

// Two outputs that write the same file would leave only the last one's bytes, and standard
// output takes one output at most ("-", a path to it, --stream, or the answer of --find-frame).
bool check_outputs(const RenderOptions& options,
                   const std::vector<std::unique_ptr<NamedOutput>>& outputs, std::string& error) {
    int on_standard_output = (options.stream ? 1 : 0) + (options.find_frame_path.empty() ? 0 : 1);
    for (const auto& output : outputs)
        on_standard_output += output->file.is_standard_output() ? 1 : 0;
    if (on_standard_output > 1) {
        error = "only one output can go to standard output";
        return false;
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            const OutputFile& first = outputs[i]->file;
            const OutputFile& second = outputs[j]->file;
            if (first.identity() == second.identity() &&
                !(first.is_character_device() && second.is_character_device())) {
                error = std::string(outputs[i]->option) + " '" + first.path() + "' and " +
                        outputs[j]->option + " '" + second.path() + "' are the same file";
                return false;
            }
        }
    }
    if (options.stream && isatty(STDOUT_FILENO) == 1) {
        error = "--stream writes binary frames: send standard output to a file or a pipe";
        return false;
    }
    return true;
}

bool write_png_to(OutputFile& output, const RgbImage& image, std::string& error) {
    return output.write([&](std::FILE* stream) { return write_png(stream, image); }, error);
}

bool write_raw_to(OutputFile& output, const MemoryFrame& frame, std::string& error) {
    return output.write(
        [&](std::FILE* stream) {
            return std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stream) ==
                   frame.bytes.size();
        },
        error);
}

// The animated range and the last frame.
bool render(const RenderOptions& options, const Picture& picture, RenderedFrames& frames,
            OutputFile* gif_file, OutputFile* raw_file, OutputFile* png_file, std::string& error) {
    const int width = world_width * options.scale;
    const int height = world_height * options.scale;
    std::FILE* stream = nullptr;
    if (options.stream) {
        stream = stdout;
        errno = 0;
        if (!write_stream_header(stream, options.stream_y4m ? StreamFormat::y4m : StreamFormat::raw,
                                 options.every, width, height)) {
            error = stream_failure(errno);
            return false;
        }
    }
    if (gif_file != nullptr) {
        const int delay =
            options.gif_delay_cs != 0 ? options.gif_delay_cs : gif_delay_for_steps(options.every);
        GifAnimationWriter gif;
        errno = 0;
        if (!gif.open(gif_file->stream(), delay, width, height)) {
            error = gif_file->failure(errno);
            return false;
        }
        if (!render_frames(options, picture, frames, &gif, gif_file, stream, error))
            return false;
        errno = 0;
        if (!gif.close()) {
            error = gif_file->failure(errno);
            return false;
        }
    } else if (!render_frames(options, picture, frames, nullptr, nullptr, stream, error)) {
        return false;
    }
    if (stream != nullptr && std::fflush(stream) != 0) {
        error = stream_failure(errno);
        return false;
    }
    if (raw_file != nullptr && !write_raw_to(*raw_file, frames.output(), error))
        return false;
    return png_file == nullptr || write_png_to(*png_file, frame_to_image(frames.output()), error);
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine<RenderOptions> parsed = parse_render_options(argc, argv);
    if (const std::optional<int> status = answer_without_running(parsed, render_program_texts()))
        return *status;
    const RenderOptions& options = parsed.options;
    remove_temporary_files_on_stop_signals();
    // A reader of standard output or of a pipe that quits early becomes a write error.
    ignore_broken_pipe();

    // Every output is opened before any work, so that one that cannot be written costs nothing.
    std::vector<std::unique_ptr<NamedOutput>> outputs;
    const auto open_output = [&](const char* option, const std::string& path,
                                 std::string& error) -> OutputFile* {
        if (path.empty())
            return nullptr;
        outputs.push_back(std::make_unique<NamedOutput>());
        outputs.back()->option = option;
        return outputs.back()->file.open(path, error) ? &outputs.back()->file : nullptr;
    };
    std::string error;
    OutputFile* picture_file = open_output("--picture-png", options.picture_png_path, error);
    OutputFile* gif_file = error.empty() ? open_output("--gif", options.gif_path, error) : nullptr;
    OutputFile* raw_file = error.empty() ? open_output("--raw", options.raw_path, error) : nullptr;
    OutputFile* png_file = error.empty() ? open_output("--png", options.png_path, error) : nullptr;
    if (!error.empty() || !check_outputs(options, outputs, error))
        return fail(error);

    RenderedFrames frames(options);
    std::vector<uint8_t> wanted;
    if (!options.find_frame_path.empty() &&
        !read_frame_file(options.find_frame_path, frames.output().bytes.size(), wanted, error))
        return fail(error);
    // Read once the outputs are open: a file that gives no picture ends the run before anything
    // is written, and no output is put in place.
    PictureFile chosen;
    const Picture* picture = chosen_picture(options, chosen);
    if (picture == nullptr)
        return fail(chosen.error);
    if (picture_file != nullptr && !write_png_to(*picture_file, picture_to_image(*picture), error))
        return fail(error);

    int status = 0;
    if (!options.find_frame_path.empty())
        status = find_frame(options, *picture, frames, wanted);
    else if (!render(options, *picture, frames, gif_file, raw_file, png_file, error))
        return fail(error);

    // Everything is written: now the files take their places, all of them or, at a failure
    // before the first rename, none.
    for (const auto& output : outputs) {
        if (!output->file.finish(error))
            return fail(error);
    }
    for (const auto& output : outputs) {
        if (!output->file.publish(error))
            return fail(error);
    }
    return status;
}
