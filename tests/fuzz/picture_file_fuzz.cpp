// libFuzzer target for pictures from image files: any bytes, decoded as the programs decode a
// file and taken or converted into a picture, must give either one refusal line that names the
// file or a picture that keeps the format's rules 1 to 6 and lets the stream out of the centre.
// A picture taken exactly may break rule 1, rule 6 or the centre rule, but only with a warning
// that says so; a converted one breaks none.
//
// The seeds in seeds/picture_file_fuzz/ are small PNGs (8-bit, 16-bit, palette, grey, interlaced)
// and JPEGs (baseline, progressive, with an EXIF orientation) written with the test image writer
// of tests/posix/image_files.h, and a 640x480 picture of the kind.
#include "core/picture_rules.h"
#include "posix/picture_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "picture_file_fuzz: %s\n", what);
        std::abort();
    }
}

bool warned(const PictureFile& file, const char* words) {
    for (const std::string& warning : file.warnings)
        if (warning.find(words) != std::string::npos)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (stream == nullptr)
        return 0; // fmemopen refuses an empty buffer
    const PictureFile file = read_picture_stream(stream, "input");
    std::fclose(stream);

    if (!file.error.empty()) {
        require(file.error.rfind("input: ", 0) == 0, "a refusal that does not name the file");
        require(file.error.find('\n') == std::string::npos, "a refusal of more than one line");
        require(file.picture.view().record_count == 0, "a refusal with a picture");
        return 0;
    }
    for (const PictureFinding& finding : check_picture(file.picture.view())) {
        require(!file.converted, finding.detail.c_str());
        switch (finding.fault) {
        case PictureFault::point_on_border:
            require(warned(file, "outermost rows or columns"), "an unwarned border point");
            break;
        case PictureFault::too_many_walls:
            require(warned(file, "no walls at all"), "an unwarned white record of 18,000");
            break;
        case PictureFault::centre_closed:
            require(warned(file, "close the centre in"), "an unwarned closed centre");
            break;
        default:
            require(false, finding.detail.c_str());
        }
    }
    return 0;
}
