// Image files written for the tests with libpng, libjpeg and libexif: every kind of PNG and JPEG
// the decoders take, and the damaged and hostile ones they must refuse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An image in memory: width x height pixels of R, G, B, A, rows from the top.
struct TestImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    TestImage(int w, int h);
    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

enum class PngKind {
    rgb,        // 8-bit RGB, alpha dropped
    rgba,       // 8-bit RGBA
    rgb16,      // 16-bit RGB: each sample's high byte is the image's, the low byte noise
    rgba16,     // the same with alpha
    grey,       // 8-bit grey: the image's red channel
    grey_alpha, // 8-bit grey and alpha
    palette,    // 8-bit palette with a tRNS chunk for the image's alpha
};

struct PngOptions {
    PngKind kind = PngKind::rgba;
    bool interlaced = false;
    long text_bytes = 0;    // a zTXt chunk of this many zeros before the image data
    long profile_bytes = 0; // an iCCP chunk of this many bytes of noise before the image data
};

void write_png(const std::string& path, const TestImage& image, const PngOptions& options = {});

struct JpegOptions {
    bool progressive = false;
    bool grey = false;        // the image's red channel as a grey JPEG
    bool cmyk = false;        // stored as CMYK
    bool full_chroma = false; // colour at full resolution (4:4:4) rather than 4:2:0
    int orientation = 0;      // an EXIF orientation tag (1 to 8) when not 0
    int quality = 95;
};

void write_jpeg(const std::string& path, const TestImage& image, const JpegOptions& options = {});

// A JPEG of width x height pixels whose rows `row_of` fills with R, G, B, A, a row at a time.
void write_jpeg_rows(const std::string& path, int width, int height, const JpegOptions& options,
                     const std::function<void(int y, uint8_t* rgba)>& row_of);

// A large JPEG of gentle gradients, written a row at a time.
void write_gradient_jpeg(const std::string& path, int width, int height,
                         const JpegOptions& options = {});

// A PNG whose header (IHDR, valid CRC) claims the given size, with one short row of image data.
void write_png_claiming(const std::string& path, uint32_t width, uint32_t height);

// The file's bytes, and bytes written as a file.
std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
