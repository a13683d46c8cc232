// Writing the test images through the libraries themselves.
#include "tests/posix/image_files.h"

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// The buffer holds width times height pixels of four bytes each, every byte 255, so a new image is
// opaque white. The cast to size_t comes before the multiplication, so the product is computed in
// size_t rather than int.
TestImage::TestImage(int w, int h)
    : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 255) {}

namespace {

// Multiplies the index by a fixed constant in size_t arithmetic and keeps the byte starting at bit
// 13. The result depends only on i, so every run writes the same "noise", and noise(0) is 0.
uint8_t noise(size_t i) {
    return static_cast<uint8_t>((i * 2654435761u) >> 13);
}

// Counts samples per pixel, not bytes: the 16-bit kinds count 3 or 4 because png_row pushes each
// sample's two bytes itself. The return after the switch covers a value outside the enumerators.
int channels_of(PngKind kind) {
    switch (kind) {
    case PngKind::rgb:
    case PngKind::rgb16:
        return 3;
    case PngKind::rgba:
    case PngKind::rgba16:
        return 4;
    case PngKind::grey:
    case PngKind::palette:
        return 1;
    case PngKind::grey_alpha:
        return 2;
    }
    return 4;
}

// The 16-bit kinds share the colour types of their 8-bit forms; write_png sets the bit depth
// separately from sixteen_bit.
int colour_type_of(PngKind kind) {
    switch (kind) {
    case PngKind::rgb:
    case PngKind::rgb16:
        return PNG_COLOR_TYPE_RGB;
    case PngKind::rgba:
    case PngKind::rgba16:
        return PNG_COLOR_TYPE_RGB_ALPHA;
    case PngKind::grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngKind::grey_alpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngKind::palette:
        return PNG_COLOR_TYPE_PALETTE;
    }
    return PNG_COLOR_TYPE_RGB_ALPHA;
}

bool sixteen_bit(PngKind kind) {
    return kind == PngKind::rgb16 || kind == PngKind::rgba16;
}

// The palette of an image with at most 256 distinct R, G, B, A pixels, and each pixel's index.
void make_palette(const TestImage& image, std::vector<png_color>& colours,
                  std::vector<png_byte>& alphas, std::vector<png_byte>& indices) {
    // Walks the pixels in row-major order, so the nth index pushed belongs to pixel n, which is
    // the order png_row looks them up in.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        size_t found = 0;
        // Linear search over the palette so far, matching all four channels, so two pixels that
        // differ only in alpha get separate entries.
        while (found < colours.size() &&
               !(colours[found].red == p[0] && colours[found].green == p[1] &&
                 colours[found].blue == p[2] && alphas[found] == p[3]))
            ++found;
        // When the search runs off the end, the new entry's index equals the old size, so found is
        // already its index.
        if (found == colours.size()) {
            // The 257th distinct colour throws; up to 256 fit because an index must fit in one
            // png_byte.
            if (colours.size() == 256)
                throw std::runtime_error("more than 256 colours for a palette PNG");
            colours.push_back({p[0], p[1], p[2]});
            alphas.push_back(p[3]);
        }
        indices.push_back(static_cast<png_byte>(found));
    }
}

// Builds one row's bytes in the sample layout that the header declares for kind; indices is only
// read for palette images and may be empty otherwise.
std::vector<png_byte> png_row(const TestImage& image, PngKind kind, int y,
                              const std::vector<png_byte>& indices) {
    std::vector<png_byte> row;
    for (int x = 0; x < image.width; ++x) {
        const size_t i = static_cast<size_t>(y) * image.width + x;
        const uint8_t* p = &image.rgba[i * 4];
        switch (kind) {
        case PngKind::palette:
            row.push_back(indices[i]);
            break;
        case PngKind::grey:
            // Grey keeps only the red channel; green, blue and alpha are dropped.
            row.push_back(p[0]);
            break;
        case PngKind::grey_alpha:
            row.insert(row.end(), {p[0], p[3]});
            break;
        default:
            // For rgb and rgba this copies the first 3 or 4 channels, so rgb drops alpha by taking
            // fewer channels.
            for (int c = 0; c < channels_of(kind); ++c) {
                row.push_back(p[c]);
                // PNG stores 16-bit samples most significant byte first, so the image's byte is
                // the high byte and noise of the byte's index is the low byte; a reader that keeps
                // the high byte gets the 8-bit image back.
                if (sixteen_bit(kind))
                    row.push_back(noise(i * 4 + c));
            }
        }
    }
    return row;
}

// Declared ahead because its definition comes after add_ancillary_chunks, in a later block of the
// same unnamed namespace.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);

// Puts a zTXt chunk (a zlib stream of that many zeros) and an iCCP chunk (noise) right after the
// header, where a reader meets them before any image data.
void add_ancillary_chunks(const std::string& path, const PngOptions& options) {
    // Patches the file after libpng has written it, reading it all back in.
    std::vector<uint8_t> bytes = read_bytes(path);
    std::vector<uint8_t> chunks;
    if (options.text_bytes > 0) {
        // The zTXt data is the keyword, a terminating zero, compression method 0, then the zlib
        // stream; 64 MiB of zeros packs into a stream far smaller than that.
        const std::vector<uint8_t> zeros(static_cast<size_t>(options.text_bytes), 0);
        uLongf size = compressBound(static_cast<uLong>(zeros.size()));
        std::vector<uint8_t> text{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
        std::vector<uint8_t> packed(size);
        // compress shrinks size from the compressBound capacity to the stream's real length, which
        // is why only the first size bytes of packed are appended.
        compress(packed.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()));
        text.insert(text.end(), packed.begin(), packed.begin() + static_cast<long>(size));
        put_chunk(chunks, "zTXt", text);
    }
    if (options.profile_bytes > 0) {
        // Profile name "noise", its terminating zero and compression method 0, followed by the
        // noise bytes as they are, without passing them through zlib.
        std::vector<uint8_t> profile{'n', 'o', 'i', 's', 'e', 0, 0};
        for (long i = 0; i < options.profile_bytes; ++i)
            profile.push_back(noise(static_cast<size_t>(i)));
        put_chunk(chunks, "iCCP", profile);
    }
    // The 8-byte signature, then IHDR as 4 length + 4 type + 13 data + 4 CRC = 25 bytes, so the
    // new chunks land right after IHDR, with zTXt ahead of iCCP.
    const size_t after_header = 8 + 25;
    bytes.insert(bytes.begin() + static_cast<long>(after_header), chunks.begin(), chunks.end());
    write_bytes(path, bytes);
}

} // namespace

void write_png(const std::string& path, const TestImage& image, const PngOptions& options) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    // No error or warning callbacks are given, so libpng reports errors by jumping back to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero only when libpng jumps back after an error; that path throws instead
    // of carrying on with the write.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng could not write " + path);
    png_init_io(png, file);
    const PngKind kind = options.kind;
    // Bit depth is 16 for rgb16 and rgba16 and 8 for every other kind.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), sixteen_bit(kind) ? 16 : 8,
                 colour_type_of(kind),
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas, indices;
    // PLTE and tRNS must be set before png_write_info so they are written ahead of the image data;
    // tRNS gets one alpha per palette entry.
    if (kind == PngKind::palette) {
        make_palette(image, colours, alphas, indices);
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // Returns 7 for Adam7 and 1 otherwise; each pass is fed every full row, and libpng picks out
    // that pass's pixels, so rows are rebuilt on each pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < image.height; ++y) {
            std::vector<png_byte> row = png_row(image, kind, y, indices);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing first flushes every byte before add_ancillary_chunks reads the file back and
    // rewrites it.
    std::fclose(file);
    if (options.text_bytes > 0 || options.profile_bytes > 0)
        add_ancillary_chunks(path, options);
}

namespace {

// APP1 data holding an EXIF orientation tag.
std::vector<uint8_t> exif_with_orientation(int orientation) {
    ExifData* exif = exif_data_new();
    // Big-endian byte order; the orientation value below is written in the same order so that it
    // reads back correctly.
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_MOTOROLA);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    // The orientation is stored as an unsigned short; any int is cast without a range check.
    exif_set_short(entry->data, EXIF_BYTE_ORDER_MOTOROLA, static_cast<ExifShort>(orientation));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    // libexif allocates the buffer; it is copied into the vector, released with free, and then
    // both references are dropped.
    exif_data_save_data(exif, &data, &size);
    std::vector<uint8_t> bytes(data, data + size);
    std::free(data);
    exif_entry_unref(entry);
    exif_data_unref(exif);
    return bytes;
}

} // namespace

void write_jpeg_rows(const std::string& path, int width, int height, const JpegOptions& options,
                     const std::function<void(int y, uint8_t* rgba)>& row_of) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // With the standard error manager, a fatal libjpeg error goes through libjpeg's default exit
    // routine rather than back to the caller.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // grey is checked before cmyk, so setting both gives a one-component grey JPEG.
    cinfo.input_components = options.grey ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults picks its defaults from in_color_space, so it must follow that assignment
    // and come before the quality, sampling and progression changes, which it would otherwise
    // overwrite.
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantization tables to baseline-compatible values.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.full_chroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg takes markers only after jpeg_start_compress and before the first scanline;
    // JPEG_APP0 + 1 is the APP1 marker that holds EXIF.
    if (options.orientation != 0) {
        const std::vector<uint8_t> exif = exif_with_orientation(options.orientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * 4);
    // Sized for four components, the most any mode uses, so one buffer serves grey, RGB and CMYK.
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 4);
    // jpeg_write_scanlines advances next_scanline, so the callback is asked for rows 0 to height -
    // 1 in order.
    while (cinfo.next_scanline < cinfo.image_height) {
        row_of(static_cast<int>(cinfo.next_scanline), rgba.data());
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>(x) * 4];
            // Packs the first input_components channels per pixel. For CMYK, channel c takes 255
            // minus R, G, B, then R again, so red 230 gives C = 25 and K = 25 as well.
            for (int c = 0; c < cinfo.input_components; ++c)
                row[static_cast<size_t>(x) * cinfo.input_components + c] =
                    options.cmyk ? static_cast<JSAMPLE>(255 - p[c % 3]) : p[c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

void write_jpeg(const std::string& path, const TestImage& image, const JpegOptions& options) {
    write_jpeg_rows(path, image.width, image.height, options, [&](int y, uint8_t* rgba) {
        // One row is width * 4 bytes, and row y starts y rows of that size into the buffer.
        const auto bytes = static_cast<long>(image.width) * 4;
        std::copy(image.rgba.begin() + y * bytes, image.rgba.begin() + (y + 1) * bytes, rgba);
    });
}

void write_gradient_jpeg(const std::string& path, int width, int height,
                         const JpegOptions& options) {
    write_jpeg_rows(path, width, height, options, [&](int y, uint8_t* rgba) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgba + static_cast<size_t>(x) * 4;
            // Red rises by one every 32 columns and green every 32 rows, so x = 1000 gives 31; the
            // cast wraps at 8192, where 256 becomes 0.
            p[0] = static_cast<uint8_t>(x >> 5);
            p[1] = static_cast<uint8_t>(y >> 5);
            p[2] = 128;
            p[3] = 255;
        }
    });
}

namespace {

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    // The length is written most significant byte first and counts only the data, not the type or
    // the CRC.
    const auto length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // The PNG CRC covers the type and the data but not the length; zlib's crc32 starts from 0.
    const auto crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(crc >> shift));
}

} // namespace

// Builds the whole file by hand, so the header can claim sizes that libpng would refuse to write.
void write_png_claiming(const std::string& path, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    // Width and then height, each as four bytes with the most significant first, fill the first
    // eight bytes of IHDR.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(value >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, not interlaced
    put_chunk(bytes, "IHDR", header);
    // 64 zero bytes of image data, far short of the claim: one 100000-pixel RGBA row alone needs
    // 400001 bytes counting its filter byte.
    const std::vector<uint8_t> row(64, 0);
    uLongf size = compressBound(static_cast<uLong>(row.size()));
    std::vector<uint8_t> data(size);
    compress(data.data(), &size, row.data(), static_cast<uLong>(row.size()));
    // Trims the buffer from compressBound's capacity to the stream's real length.
    data.resize(size);
    put_chunk(bytes, "IDAT", data);
    put_chunk(bytes, "IEND", {});
    write_bytes(path, bytes);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte up to end of file; a file that cannot be opened yields no bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Throws if opening or writing failed; a short write leaves the stream failed as well.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
