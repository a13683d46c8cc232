// zafimu-sample-image: writes one of the sample images as a PNG (8-bit RGBA, no colour-profile
// chunk), at its own size or as it is fitted into the 640x480 field, for the end-to-end tests
// and the README's pictures. Rows are drawn one at a time, so the huge sample needs little memory.
// Usage: zafimu-sample-image [--fitted] NAME FILE
#include "core/world_geometry.h"
#include "tools/sample_images/sample_images.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <png.h>
#include <vector>

namespace {

constexpr const char* usage = "usage: zafimu-sample-image [--fitted] NAME FILE\n"
                              "NAME: photo, illustration, mostly-white, mostly-black, tiny, huge\n";

// Writes a `width` x `height` PNG whose row y `draw_row(y, row)` fills with R, G, B, A bytes;
// false when libpng reports an error.
bool write_rgba_png(std::FILE* stream, int width, int height,
                    const std::function<void(int, uint8_t*)>& draw_row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        draw_row(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool find_sample(const char* name, SampleKind& kind) {
    for (SampleKind candidate : sample_kinds) {
        if (std::strcmp(sample_size(candidate).name, name) == 0) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

// The sample as it is fitted into the field: 640x480, opaque.
bool write_fitted(std::FILE* stream, SampleKind kind) {
    const FittedImage fitted = fit_sample(kind);
    return write_rgba_png(stream, world_width, world_height, [&](int y, uint8_t* rgba) {
        for (int x = 0; x < world_width; ++x) {
            const RgbColour& colour = fitted.pixels[static_cast<size_t>(y) * world_width + x];
            uint8_t* pixel = rgba + x * 4;
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = 255;
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    const bool fitted = argc == 4 && std::strcmp(argv[1], "--fitted") == 0;
    SampleKind kind{};
    if (argc != (fitted ? 4 : 3) || !find_sample(argv[argc - 2], kind)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::FILE* stream = std::fopen(path, "wb");
    if (stream == nullptr) {
        std::perror(path);
        return 1;
    }
    const SampleSize size = sample_size(kind);
    const bool written =
        fitted ? write_fitted(stream, kind)
               : write_rgba_png(stream, size.width, size.height,
                                [&](int y, uint8_t* rgba) { sample_row(kind, y, rgba); });
    if (std::fclose(stream) != 0 || !written) {
        std::fprintf(stderr, "zafimu-sample-image: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
