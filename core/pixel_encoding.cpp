// The 3-3-2 palette, pixel format derivation, and storing and reading back single pixels.
#include "core/pixel_encoding.h"

namespace {

// A mask of 0 leaves the shift as it was.
void shift_for_mask(uint32_t mask, int32_t& shift) {
    // channel_shift looks for the mask's highest set bit, which a zero mask lacks, so only a
    // non-zero mask reaches it.
    if (mask != 0)
        shift = channel_shift(mask);
}

// The channel's field of a pixel value, scaled to 0..255.
uint8_t decode_channel(uint32_t value, uint32_t mask) {
    if (mask == 0)
        return 0;
    int lowest_bit = 0;
    // The mask is non-zero here, so this loop stops at its lowest set bit.
    while ((mask & (1u << lowest_bit)) == 0)
        ++lowest_bit;
    uint32_t field_max = mask >> lowest_bit;
    uint32_t field = (value & mask) >> lowest_bit;
    // Fields wider than 8 bits keep their top 8 bits, as the encoder fills them.
    while (field_max > 0xFF) {
        field_max >>= 1;
        field >>= 1;
    }
    // Scales the field to 0..255, so a full field gives 255; e.g. a 5-bit field 0x1F with value 16
    // gives 16 * 255 / 31 = 131.
    return static_cast<uint8_t>(field * 255u / field_max);
}

} // namespace

// Index bits 7-5 are the red level, 4-2 green, 1-0 blue.
PaletteEntry palette_entry_for_index(uint32_t index) {
    // E.g. index 0x24 gives red level 1 → 36, green level 1 → 36 and blue level 0 → 0; blue has
    // only two bits, so level 3 times 85 gives 255.
    uint32_t red_level = (index >> 5) & 7;
    uint32_t green_level = (index >> 2) & 7;
    uint32_t blue_level = index & 3;
    return {static_cast<uint8_t>(red_level * 255 / 7), static_cast<uint8_t>(green_level * 255 / 7),
            static_cast<uint8_t>(blue_level * 85), 0};
}

void build_palette(PaletteEntries& entries) {
    for (int i = 0; i < palette_size; ++i)
        entries[i] = palette_entry_for_index(static_cast<uint32_t>(i));
}

void derive_pixel_format(PixelFormatInfo& format, uint32_t bit_count, uint32_t display_red_mask,
                         uint32_t display_green_mask, uint32_t display_blue_mask) {
    format.bytes_per_pixel = bit_count / 8;
    if (bit_count == 8) {
        // With these masks encode_pixel yields the palette index; e.g. the green shift is 4 - 7 =
        // -3, so green 255 becomes 255 >> 3 = 31, masked to 0x1C.
        format.red_mask = palette_red_mask;
        format.green_mask = palette_green_mask;
        format.blue_mask = palette_blue_mask;
    } else {
        format.red_mask = display_red_mask;
        format.green_mask = display_green_mask;
        format.blue_mask = display_blue_mask;
    }
    shift_for_mask(format.red_mask, format.red_shift);
    shift_for_mask(format.green_mask, format.green_shift);
    shift_for_mask(format.blue_mask, format.blue_shift);
}

void plot_particle(const FrameTarget& target, const PixelFormatInfo& format, int32_t x, int32_t y,
                   uint8_t red, uint8_t green, uint8_t blue) {
    // The unsigned cast turns negative coordinates into huge values, so one comparison per axis
    // rejects both sides.
    if (static_cast<uint32_t>(x) >= target.width || static_cast<uint32_t>(y) >= target.height)
        return;
    // Computed in intptr_t, so y * pitch keeps its sign and does not overflow 32 bits.
    uint8_t* address = target.pixels + static_cast<intptr_t>(y) * target.pitch +
                       static_cast<intptr_t>(x) * format.bytes_per_pixel;
    store_pixel(address, format.bytes_per_pixel, encode_pixel(format, red, green, blue));
}

uint32_t load_pixel(const uint8_t* address, uint32_t bytes_per_pixel) {
    uint32_t value = 0;
    // The value holds at most four bytes, so any wider width is cut to four.
    for (uint32_t i = 0; i < bytes_per_pixel && i < 4; ++i)
        value |= static_cast<uint32_t>(address[i]) << (8 * i);
    return value;
}

RgbColour decode_pixel(const PixelFormatInfo& format, uint32_t value) {
    // At one byte the value is a palette index, so the masks play no part.
    if (format.bytes_per_pixel == 1) {
        PaletteEntry entry = palette_entry_for_index(value & 0xFF);
        return {entry.red, entry.green, entry.blue};
    }
    return {decode_channel(value, format.red_mask), decode_channel(value, format.green_mask),
            decode_channel(value, format.blue_mask)};
}
