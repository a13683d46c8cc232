// JPEG decoding with libjpeg-turbo, a scanline at a time into the fitter, turned by EXIF.
//
// libjpeg reports errors through its error manager, which longjmps back to the setjmp in
// read_jpeg_image; so everything with a destructor lives in JpegReading, made before the
// setjmp, and the functions it calls hold no such objects of their own.
#include "posix/exif_orientation.h"
#include "posix/image_limits.h"
#include "posix/image_reading.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct JpegReading {
    jpeg_error_mgr errors{}; // first, so that the error manager leads to the whole reading
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    std::string error;
    std::optional<ImageFitter> fitter;
    std::vector<uint8_t> row;
    bool decoded = false;
};

JpegReading& reading_of(j_common_ptr cinfo) {
    return *reinterpret_cast<JpegReading*>(cinfo->err);
}

// Keeps the first reason. The jump back leaves no object of this frame or its callers alive:
// a message is built and stored before it.
void note(j_common_ptr cinfo, const char* reason, const char* detail = "") {
    JpegReading& reading = reading_of(cinfo);
    if (reading.error.empty())
        reading.error = std::string(reason) + detail;
}

[[noreturn]] void jump_back(j_common_ptr cinfo) {
    std::longjmp(reading_of(cinfo).jump, 1);
}

[[noreturn]] void on_error(j_common_ptr cinfo) {
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%ld MiB allowed", jpeg_memory_limit >> 20);
        note(cinfo, "a progressive JPEG this large needs more memory to decode than the ", limit);
    } else {
        char message[JMSG_LENGTH_MAX + 2];
        cinfo->err->format_message(cinfo, message);
        std::strcat(message, ")");
        note(cinfo, "not a readable JPEG (libjpeg: ", message);
    }
    jump_back(cinfo);
}

// Warnings about damaged data are let pass, as browsers do, but a file that ends early is
// refused: libjpeg would make up the rest of the image.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        note(cinfo, "the file ends before its image does");
        jump_back(cinfo);
    }
}

void on_progress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > jpeg_scan_limit) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the JPEG has more than %d scans", jpeg_scan_limit);
        note(cinfo, reason);
        jump_back(cinfo);
    }
}

// The orientation of the first EXIF segment, as stored when there is none.
ImageOrientation orientation_of(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return exif_orientation(marker->data, marker->data_length);
    }
    return ImageOrientation::as_stored;
}

// Decodes the image into the fitter. Returns false with `error` set for an image it refuses.
bool decode(j_decompress_ptr cinfo, JpegReading& reading) {
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    const JDIMENSION width = cinfo->image_width, height = cinfo->image_height;
    if (!within_image_limits(width, height)) {
        reading.error = image_too_large(width, height);
        return false;
    }
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        reading.error = "the JPEG is in CMYK, for print; pictures are made from RGB images";
        return false;
    }
    const ImageOrientation orientation = orientation_of(cinfo);
    cinfo->out_color_space = JCS_EXT_RGBA;
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->mem->max_memory_to_use = jpeg_memory_limit;
    jpeg_start_decompress(cinfo);
    reading.fitter.emplace(static_cast<int>(cinfo->output_width),
                           static_cast<int>(cinfo->output_height), orientation);
    reading.row.resize(static_cast<size_t>(cinfo->output_width) * 4);
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW rows[1] = {reading.row.data()};
        jpeg_read_scanlines(cinfo, rows, 1);
        reading.fitter->add_row(y, reading.row.data());
    }
    return true;
}

} // namespace

ImageReading read_jpeg_image(std::FILE* stream) {
    JpegReading reading;
    ImageReading result;
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = on_error;
    reading.errors.emit_message = on_message;
    reading.progress.progress_monitor = on_progress;
    if (setjmp(reading.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        cinfo.progress = &reading.progress;
        jpeg_stdio_src(&cinfo, stream);
        reading.decoded = decode(&cinfo, reading);
    }
    jpeg_destroy_decompress(&cinfo);
    if (reading.decoded)
        result.image = reading.fitter->fitted();
    else
        result.error = reading.error;
    return result;
}
