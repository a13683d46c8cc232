// PNG output through libpng.
#include "render/png_output.h"

#include <csetjmp>
#include <png.h>

bool write_png(std::FILE* stream, const RgbImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, so setjmp then returns nonzero and both
    // structures are freed before returning false. Every libpng call below depends on this jump
    // target.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // Rows lie width * 3 bytes apart, so rgb must hold at least height * width * 3 bytes. The
        // offset is computed in size_t, not int; for example, row 2 of a 640-wide image starts at
        // byte 3840.
        png_const_bytep row = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
