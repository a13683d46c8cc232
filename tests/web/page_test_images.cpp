// The image files the page's browser test chooses as pictures, drawn by the project's own sample
// images and written with libpng and libjpeg (no colour-profile chunks): PNGs that must give the
// renderer's frames, one that earns a warning, and files that must give none; and the 4000x3000
// JPEG of the picture benchmark, for the page's figure beside the native one.
// Usage: page_test_images FOLDER              the browser test's files, into FOLDER
//        page_test_images --landscape-jpeg FILE  the benchmark's photo
#include "core/picture.h"
#include "tests/posix/image_files.h"
#include "tools/sample_images/sample_images.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The photo of the native picture benchmark, written as it writes it.
void write_landscape_jpeg(const std::string& path) {
    JpegOptions options;
    options.quality = 90;
    write_jpeg_rows(path, 4000, 3000, options,
                    [](int y, uint8_t* rgba) { landscape_row(4000, 3000, y, rgba); });
}

TestImage draw_sample(SampleKind kind) {
    const SampleSize size = sample_size(kind);
    TestImage image(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        sample_row(kind, y, image.at(0, y));
    return image;
}

// Alpha from clear to opaque across the image, in steps that make most pixels translucent.
void add_alpha_ramp(TestImage& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y)[3] = static_cast<uint8_t>((x * 255 / (image.width - 1) + y % 7) & 255);
}

// A picture of the kind whose coloured pixels are more than a picture holds: every pixel one
// palette colour.
TestImage too_many_points() {
    TestImage image(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* pixel = image.at(x, y);
            pixel[0] = marker_palette[0].red;
            pixel[1] = marker_palette[0].green;
            pixel[2] = marker_palette[0].blue;
            pixel[3] = 255;
        }
    }
    return image;
}

// A picture of the kind that set-up takes but warns about: a white square closes the centre in.
TestImage closed_centre() {
    TestImage image(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool wall = (x == 300 || x == 340) && y >= 220 && y <= 260;
            const bool lid = (y == 220 || y == 260) && x >= 300 && x <= 340;
            std::memset(image.at(x, y), wall || lid ? 255 : 0, 3);
        }
    }
    return image;
}

void write_test_files(const std::string& folder) {
    // Pictures: an 8-bit RGB photo, a 16-bit illustration (low bytes noise, which the decoders
    // drop) and a translucent night sky.
    PngOptions rgb;
    rgb.kind = PngKind::rgb;
    write_png(folder + "/landscape.png", draw_sample(SampleKind::photo), rgb);
    PngOptions deep;
    deep.kind = PngKind::rgb16;
    write_png(folder + "/illustration-16-bit.png", draw_sample(SampleKind::illustration), deep);
    TestImage night = draw_sample(SampleKind::mostly_black);
    add_alpha_ramp(night);
    write_png(folder + "/night-translucent.png", night);
    write_png(folder + "/closed-centre.png", closed_centre());
    // The picture benchmark's photo, for the module's memory.
    write_landscape_jpeg(folder + "/landscape-4000x3000.jpg");

    // Files that give no picture.
    write_bytes(folder + "/not-an-image.png",
                std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    std::vector<uint8_t> truncated = read_bytes(folder + "/landscape.png");
    truncated.resize(200);
    write_bytes(folder + "/truncated.png", truncated);
    TestImage wide(65536, 1);
    write_png(folder + "/too-wide.png", wide);
    // 50,013,184 pixels, one grey.
    JpegOptions grey;
    grey.quality = 50;
    write_jpeg_rows(folder + "/too-many-pixels.jpg", 7072, 7072, grey,
                    [](int, uint8_t* rgba) { std::memset(rgba, 128, size_t{7072} * 4); });
    write_png(folder + "/too-many-points.png", too_many_points());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        write_test_files(argv[1]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--landscape-jpeg") == 0) {
        write_landscape_jpeg(argv[2]);
        return 0;
    }
    std::fputs("usage: page_test_images FOLDER | --landscape-jpeg FILE\n", stderr);
    return 2;
}
