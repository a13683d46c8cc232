// zafimu-render: sets the world up with the embedded picture, steps it N frames into memory and
// writes the last frame (raw or PNG) and, if asked, the picture itself.
#include "render/frame_image.h"
#include "render/output_file.h"
#include "render/render_options.h"
#include "world/frame.h"
#include "world/world_setup.h"

#include <cstdio>
#include <vector>

namespace {

// Exit status 1 is kept for "no frame matched"; every error ends with 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "zafimu-render: %s\n", message.c_str());
    return 2;
}

bool write_png_file(const std::string& path, const RgbImage& image, std::string& error) {
    return write_file_atomically(
        path, [&](std::FILE* stream) { return write_png(stream, image); }, error);
}

bool write_raw_file(const std::string& path, const MemoryFrame& frame, std::string& error) {
    return write_file_atomically(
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

// Steps the world until a frame equals the wanted bytes; prints its number.
int find_frame(const RenderOptions& options, MemoryFrame& frame) {
    std::vector<uint8_t> wanted;
    std::string error;
    if (!read_whole_file(options.find_frame_path, wanted, error))
        return fail(error);
    if (wanted.size() != frame.bytes.size())
        return fail("'" + options.find_frame_path + "' holds " + std::to_string(wanted.size()) +
                    " bytes, a frame at this depth has " + std::to_string(frame.bytes.size()));
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), embedded_picture());
    for (long number = 1; number <= options.max_frames; ++number) {
        render_frame_into(world, frame.target, frame.format);
        if (frame.bytes == wanted) {
            std::printf("frame %ld\n", number);
            return 0;
        }
    }
    std::printf("no frame up to %ld matches\n", options.max_frames);
    return 1;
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
    const RenderOptions& options = parsed.options;
    std::string error;

    if (!options.picture_png_path.empty() &&
        !write_png_file(options.picture_png_path, picture_to_image(embedded_picture()), error))
        return fail(error);

    MemoryFrame frame(options.bits_per_pixel, options.red_mask, options.green_mask,
                      options.blue_mask);
    if (!options.find_frame_path.empty())
        return find_frame(options, frame);
    ParticleWorld& world = the_world();
    setup_world(world, the_pools(), embedded_picture());
    for (long i = 0; i < options.frames; ++i)
        render_frame_into(world, frame.target, frame.format);

    if (!options.raw_path.empty() && !write_raw_file(options.raw_path, frame, error))
        return fail(error);
    if (!options.png_path.empty() && !write_png_file(options.png_path, frame_to_image(frame), error))
        return fail(error);
    return 0;
}
