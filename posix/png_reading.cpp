// PNG decoding with libpng, a row (or, interlaced, a row of one pass) at a time into the fitter.
//
// libpng reports errors by longjmp back to the setjmp in read_png_image, past every frame in
// between; so everything with a destructor lives in PngReading, made before the setjmp, and
// the functions it calls hold no such objects of their own.
#include "posix/image_limits.h"
#include "posix/image_reading.h"

#include <png.h>

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

namespace {

struct PngReading {
    std::FILE* stream = nullptr;
    std::string error;
    std::string warnings; // libpng's warnings so far, which often say what its error means
    std::optional<ImageFitter> fitter;
    std::vector<uint8_t> row;
    bool decoded = false;
};

PngReading& reading_of(png_structp png) {
    return *static_cast<PngReading*>(png_get_error_ptr(png));
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    PngReading& reading = reading_of(png);
    if (reading.error.empty()) {
        reading.error = std::string("not a readable PNG (libpng: ") + message;
        if (!reading.warnings.empty())
            reading.error += "; " + reading.warnings;
        reading.error += ")";
    }
    png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp message) {
    std::string& warnings = reading_of(png).warnings;
    if (warnings.size() < 200)
        warnings += (warnings.empty() ? "" : "; ") + std::string(message);
}

void read_bytes(png_structp png, png_bytep data, size_t length) {
    PngReading& reading = reading_of(png);
    if (std::fread(data, 1, length, reading.stream) != length) {
        reading.error = "the file ends before its image does";
        png_longjmp(png, 1);
    }
}

// Every pixel comes out as 8-bit R, G, B, A; 16-bit samples keep their high byte.
void set_transforms(png_structp png) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Decodes the image into the fitter, pass by pass for an interlaced one. Returns false with
// `error` set when the header asks for more than the limits allow.
bool decode(png_structp png, png_infop info, PngReading& reading) {
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!within_image_limits(width, height)) {
        reading.error = image_too_large(width, height);
        return false;
    }
    set_transforms(png);
    png_read_update_info(png, info);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    reading.fitter.emplace(w, h);
    reading.row.resize(static_cast<size_t>(w) * 4);
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int rows = interlaced ? static_cast<int>(PNG_PASS_ROWS(height, pass)) : h;
        const int columns = interlaced ? static_cast<int>(PNG_PASS_COLS(width, pass)) : w;
        if (rows == 0 || columns == 0)
            continue; // libpng skips empty passes too
        for (int r = 0; r < rows; ++r) {
            png_read_row(png, reading.row.data(), nullptr);
            if (interlaced)
                reading.fitter->add_pixels(static_cast<int>(PNG_ROW_FROM_PASS_ROW(r, pass)),
                                           static_cast<int>(PNG_PASS_START_COL(pass)),
                                           1 << PNG_PASS_COL_SHIFT(pass), columns,
                                           reading.row.data());
            else
                reading.fitter->add_row(r, reading.row.data());
        }
    }
    return true;
}

} // namespace

ImageReading read_png_image(std::FILE* stream) {
    PngReading reading;
    reading.stream = stream;
    ImageReading result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, on_error, on_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "libpng could not start";
        return result;
    }
    png_set_read_fn(png, &reading, read_bytes);
    // Every chunk but those of the image itself (IHDR, PLTE, tRNS, IDAT, IEND) is skipped unread,
    // however large: text, colour profiles, gamma. The size limit is ours, checked below.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    if (setjmp(png_jmpbuf(png)) == 0)
        reading.decoded = decode(png, info, reading);
    png_destroy_read_struct(&png, &info, nullptr);
    if (reading.decoded)
        result.image = reading.fitter->fitted();
    else
        result.error = reading.error;
    return result;
}
