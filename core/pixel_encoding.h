// Turns a particle's 8-bit red, green and blue into a display pixel and stores it in a frame of
// 1, 2, 3 or 4 bytes per pixel, with any channel masks and any pitch.
#pragma once

#include "core/rgb_colour.h"

#include <cstdint>

struct PixelFormatInfo {
    uint32_t bytes_per_pixel = 0; // 1, 2, 3 or 4
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
    int32_t red_shift = 0; // left shift (negative: right) that lines bit 7 up with the mask's top
    int32_t green_shift = 0;
    int32_t blue_shift = 0;
};

// Locked frame memory. Pixel (x, y) starts at pixels + y * pitch + x * bytes_per_pixel;
// pitch is the distance in bytes from the first byte of a row to the first byte of the next.
struct FrameTarget {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0;  // columns that may be written
    uint32_t height = 0; // rows that may be written
};

// Same layout as the platform's 8-bit palette entry: red, green, blue, flags.
struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};
static_assert(sizeof(PaletteEntry) == 4, "palette entries are four bytes");

constexpr int palette_size = 256;
using PaletteEntries = PaletteEntry[palette_size];

// Masks used at 8 bits per pixel: the index layout of the 3-3-2 palette.
constexpr uint32_t palette_red_mask = 0xE0;
constexpr uint32_t palette_green_mask = 0x1C;
constexpr uint32_t palette_blue_mask = 0x03;

// The 3-3-2 palette's colour for one 8-bit pixel value.
PaletteEntry palette_entry_for_index(uint32_t index);

// Fills the fixed 3-3-2 colour table that gives 8-bit pixel values their meaning.
void build_palette(PaletteEntries& entries);

// The left shift (negative: right) that lines bit 7 of an 8-bit channel up with the highest set
// bit of a non-zero mask.
constexpr int32_t channel_shift(uint32_t mask) {
    int32_t highest_bit = 31;
    while ((mask & (1u << highest_bit)) == 0)
        --highest_bit;
    return highest_bit - 7;
}

// Records bytes per pixel, masks and shifts. At 8 bits the display's masks are ignored.
// A mask of 0 leaves its shift as it was.
void derive_pixel_format(PixelFormatInfo& format, uint32_t bit_count, uint32_t display_red_mask,
                         uint32_t display_green_mask, uint32_t display_blue_mask);

// The pixel value of a colour in the given format.
inline uint32_t encode_pixel(const PixelFormatInfo& format, uint8_t red, uint8_t green,
                             uint8_t blue) {
    auto move = [](uint32_t value, int32_t shift) {
        return shift >= 0 ? value << shift : value >> -shift;
    };
    return (move(red, format.red_shift) & format.red_mask) |
           (move(green, format.green_shift) & format.green_mask) |
           (move(blue, format.blue_shift) & format.blue_mask);
}

// Stores a pixel value of the given width at an address, low byte first.
inline void store_pixel(uint8_t* address, uint32_t bytes_per_pixel, uint32_t value) {
    switch (bytes_per_pixel) {
    case 1:
        address[0] = static_cast<uint8_t>(value);
        break;
    case 2:
        address[0] = static_cast<uint8_t>(value);
        address[1] = static_cast<uint8_t>(value >> 8);
        break;
    case 3:
        address[0] = static_cast<uint8_t>(value);
        address[1] = static_cast<uint8_t>(value >> 8);
        address[2] = static_cast<uint8_t>(value >> 16);
        break;
    case 4:
        address[0] = static_cast<uint8_t>(value);
        address[1] = static_cast<uint8_t>(value >> 8);
        address[2] = static_cast<uint8_t>(value >> 16);
        address[3] = static_cast<uint8_t>(value >> 24);
        break;
    default:
        break;
    }
}

// Writes one particle's pixel; coordinates outside the target (negative ones included) are
// ignored.
void plot_particle(const FrameTarget& target, const PixelFormatInfo& format, int32_t x, int32_t y,
                   uint8_t red, uint8_t green, uint8_t blue);

// Reads a pixel value of the given width from an address, low byte first.
uint32_t load_pixel(const uint8_t* address, uint32_t bytes_per_pixel);

// The colour that a pixel value shows: through the 3-3-2 palette at one byte per pixel,
// otherwise each channel's field scaled to 0..255.
RgbColour decode_pixel(const PixelFormatInfo& format, uint32_t value);
