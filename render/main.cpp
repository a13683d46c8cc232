// zafimu-render: sets the world up with the embedded picture, steps it N frames into memory and
// writes the last frame (raw or PNG) and, if asked, the picture itself.
#include "render/frame_image.h"
#include "render/output_file.h"
#include "render/render_options.h"
#include "world/frame.h"
#include "world/world_setup.h"

#include <cstdio>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "zafimu-render: %s\n", message.c_str());
    return 1;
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
