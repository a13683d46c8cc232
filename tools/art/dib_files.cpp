// Device-independent bitmap files: .bmp and .ico.
#include "tools/art/dib_files.h"

namespace {

// Appends integers little-endian: u32(0x12345678) appends 78 56 34 12. The vector is held by
// reference and must outlive the writer.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }

  private:
    std::vector<uint8_t>& out_;
};

// Bits per row rounded up to a multiple of 32, given in bytes: 5 pixels at 4 bits is 20 bits, so 4
// bytes; 33 pixels at 8 bits is 264 bits, so 36 bytes.
uint32_t row_bytes(int width, int bits_per_pixel) {
    return static_cast<uint32_t>((width * bits_per_pixel + 31) / 32 * 4);
}

// The 40-byte info header used by both .bmp and .ico images; colours_used 0 means a full table of
// 2 to the bits-per-pixel entries.
void write_info_header(ByteWriter& w, int width, int height, int bits_per_pixel,
                       uint32_t image_bytes, uint32_t colours_used) {
    w.u32(bitmap_info_header_size);
    w.u32(static_cast<uint32_t>(width));
    w.u32(static_cast<uint32_t>(height));
    w.u16(1); // planes
    w.u16(static_cast<uint32_t>(bits_per_pixel));
    w.u32(0); // uncompressed
    w.u32(image_bytes);
    w.u32(0); // horizontal resolution: unspecified
    w.u32(0); // vertical resolution: unspecified
    w.u32(colours_used);
    w.u32(0); // all colours are important
}

// Writes exactly entries colours, black past the end of the palette, so a short palette still
// yields a full table.
void write_colour_table(ByteWriter& w, const std::vector<RgbColour>& palette, size_t entries) {
    for (size_t i = 0; i < entries; ++i) {
        const RgbColour c = i < palette.size() ? palette[i] : RgbColour{0, 0, 0};
        w.u8(c.blue);
        w.u8(c.green);
        w.u8(c.red);
        w.u8(0);
    }
}

// Colour rows bottom-up, 4 or 8 bits per pixel, each padded to four bytes.
void write_colour_rows(std::vector<uint8_t>& out, const IndexedPixels& image, int bits_per_pixel) {
    const uint32_t stride = row_bytes(image.width, bits_per_pixel);
    // Rows go bottom-up, as the positive height in the info header requires.
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t index = image.indices[static_cast<size_t>(y) * image.width + x];
            if (bits_per_pixel == 8)
                row[x] = index;
            else
                row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index & 0x0F);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

// The 1-bit mask rows bottom-up: a set bit lets the desktop show through.
void write_mask_rows(std::vector<uint8_t>& out, const IconImage& image) {
    const int width = image.pixels.width;
    const uint32_t stride = row_bytes(width, 1);
    for (int y = image.pixels.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x)
            if (!image.opaque[static_cast<size_t>(y) * width + x])
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

std::vector<uint8_t> encode_icon_image(const IconImage& image) {
    const int width = image.pixels.width;
    const int height = image.pixels.height;
    // A 4-bit image gets a 16-entry table and an 8-bit one 256, whatever the length of its
    // palette.
    const size_t colours = size_t{1} << image.bits_per_pixel;
    const uint32_t image_bytes =
        row_bytes(width, image.bits_per_pixel) * height + row_bytes(width, 1) * height;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // The header height is doubled because it counts the colour rows and the mask rows together;
    // image_bytes covers both.
    write_info_header(w, width, height * 2, image.bits_per_pixel, image_bytes, 0);
    write_colour_table(w, image.pixels.palette, colours);
    write_colour_rows(out, image.pixels, image.bits_per_pixel);
    write_mask_rows(out, image);
    return out;
}

} // namespace

std::vector<uint8_t> encode_bmp_8bit(const IndexedPixels& image) {
    const uint32_t pixel_bytes = row_bytes(image.width, 8) * image.height;
    // 14 + 40 + 256 × 4 = 1078 bytes come before the pixels; that is the pixel offset, and the
    // file size adds the padded rows.
    const uint32_t header_bytes = bitmap_file_header_size + bitmap_info_header_size + 256 * 4;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u8('B');
    w.u8('M');
    w.u32(header_bytes + pixel_bytes);
    w.u32(0); // reserved
    w.u32(header_bytes);
    write_info_header(w, image.width, image.height, 8, pixel_bytes, 256);
    write_colour_table(w, image.palette, 256);
    write_colour_rows(out, image, 8);
    return out;
}

std::vector<uint8_t> encode_ico(const std::vector<IconImage>& images) {
    // Images are encoded first so that their sizes are known when the directory is written.
    std::vector<std::vector<uint8_t>> encoded;
    for (const IconImage& image : images)
        encoded.push_back(encode_icon_image(image));

    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.u16(0); // reserved
    w.u16(1); // icon
    w.u16(static_cast<uint32_t>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry, so with two images the
    // first starts at 38 and each later one at the previous offset plus its size.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        // Width and height take one byte each; a 256-pixel side becomes 0, which the format reads
        // as 256.
        w.u8(static_cast<uint32_t>(image.pixels.width));
        w.u8(static_cast<uint32_t>(image.pixels.height));
        w.u8(image.bits_per_pixel == 4 ? 16 : 0); // colour count; 0 means 256 or more
        w.u8(0);                                  // reserved
        w.u16(1);                                 // planes
        w.u16(static_cast<uint32_t>(image.bits_per_pixel));
        w.u32(static_cast<uint32_t>(encoded[i].size()));
        w.u32(offset);
        offset += static_cast<uint32_t>(encoded[i].size());
    }
    for (const std::vector<uint8_t>& bytes : encoded)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
