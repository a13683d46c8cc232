// zafimu-picture-share: converts each sample image and prints, beside the embedded plant, the
// share of the picture's marker cells on which some moving particle has stood by frame 6,000.
// Usage: zafimu-picture-share [FRAMES]
#include "core/picture_import.h"
#include "tools/picture_share/shown_share.h"
#include "tools/sample_images/sample_images.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

void print_row(const char* name, const char* size, const Picture& picture, int frames) {
    const ShownShare share = measure_shown_share(picture, frames);
    std::printf("| %s | %s | %ld | %ld | %ld | %.1f%% |\n", name, size, share.wall_cells,
                share.marker_cells, share.visited_marker_cells, share.percent());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 6000;
    if (argc > 2 || frames < 0) {
        std::fprintf(stderr, "usage: zafimu-picture-share [FRAMES]\n");
        return 2;
    }
    std::printf("| picture | size | walls | marker cells | shown by frame %d | share |\n", frames);
    std::printf("|---|---|---|---|---|---|\n");
    print_row("embedded plant", "640x480", embedded_picture(), frames);
    for (SampleKind kind : sample_kinds) {
        const SampleSize size = sample_size(kind);
        const PictureImport import = picture_from_fitted_image(fit_sample(kind));
        char dimensions[32];
        std::snprintf(dimensions, sizeof dimensions, "%dx%d", size.width, size.height);
        print_row(size.name, dimensions, import.picture.view(), frames);
    }
    return 0;
}
