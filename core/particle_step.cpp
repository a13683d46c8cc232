// The per-frame movement rule, made fast. The rule is written plainly, with its lines numbered 1
// to 12, in core/reference_step.h and .cpp; read it first. This file visits the particles in the
// same order, draws the same bytes and leaves the same world and the same frame, and every trick
// says which lines it carries out:
//
//   line    trick
//   1, 3    look_at and visit: whether a visit is a common one (the slot's own particle, of
//           threshold 0, two cells or more from the border) is found four slots ahead, so that
//           the common visit tests nothing more; the branches are ones that the processor
//           predicts, since the program's walls fill the low slots and its moving particles the
//           high ones
//   2       pick_up_colour: a select by table (PickUp) rather than a branch on "marker?"
//   4, 5    common_push: a particle of threshold 0 two cells or more from the border, as every
//           moving particle of the program is but a handful, reads its neighbours at fixed cell
//           offsets; h and v come from the two diagonals they share
//   6 - 10  StepTables: the push and the drift give the particle's class, and the class and the
//           cursor give the cursor after the class's draws and the move they choose (OutcomeTable),
//           so that the cursor's only dependence on the particle before is one lookup; made once
//           per random table, not once per step (tables_for)
//   11      common_move: the target's count read directly; the counts and the packed position
//           take 0 or 1 times the move; a particle that stays targets its own cell and is never
//           moved, so staying is no case of its own; no respawn is possible two cells from the
//           border; the target's new count waits (PendingCount) until the next visit has read
//           its neighbours' counts, since its address comes last in the visit
//   4 - 11  any_visit: every other particle (near the border, another threshold, a neighbour
//           stacked high), the rule as it reads
//   12      plot_particles: a pass of its own, in the same order, once every particle has moved
//           (plot_world, which also draws a second format of the same step);
//           the pixel writers: per-channel tables resolved once per frame (PixelWriter), a byte
//           swap for the usual 24- and 32-bit layouts (Rgb888Writer), stored as one value at 32
//           bits and as two at 24, and for the 3-3-2 palette and the usual 16-bit layouts
//           channels moved onto their masks by one multiplication where their copies lie apart
//           (ShiftWriter); the plot pass goes four slots a turn
//   -       look_at: finds a particle's cell four slots before its visit, and asks for the cache
//           lines the visit will read; the loop goes a round of the ring at a time, so that each
//           slot's place in it is fixed
//
// Sections: record fields | pixel writers | tables | the common visit | any other visit | the loop
#include "core/particle_step.h"

#include "core/flow_map.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

#if defined(__GNUC__)
#define ZAFIMU_ALWAYS_INLINE inline __attribute__((always_inline))
#define ZAFIMU_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#define ZAFIMU_RARE __attribute__((noinline, cold))
#define ZAFIMU_PREFETCH(address) __builtin_prefetch(address)
#else
#define ZAFIMU_ALWAYS_INLINE inline
#define ZAFIMU_ALWAYS_INLINE_LAMBDA
#define ZAFIMU_RARE
#define ZAFIMU_PREFETCH(address) static_cast<void>(address)
#endif

// ---- record fields -----------------------------------------------------------------------------

// A record's column and row, and its colour fields, are each read and written as one four-byte
// value, in memory order.
static_assert(offsetof(Particle, y) == offsetof(Particle, x) + 2, "the row follows the column");
static_assert(offsetof(Particle, green) == offsetof(Particle, red) + 1 &&
                  offsetof(Particle, blue) == offsetof(Particle, red) + 2 &&
                  offsetof(Particle, threshold) == offsetof(Particle, red) + 3,
              "the colour fields are followed by the threshold");

uint32_t packed_position(int16_t x, int16_t y) {
    const int16_t coordinates[2] = {x, y};
    uint32_t position;
    std::memcpy(&position, coordinates, sizeof position);
    return position;
}
uint32_t position_of(const Particle& p) {
    uint32_t position;
    std::memcpy(&position, &p.x, sizeof position);
    return position;
}

// Red, green, blue and threshold.
uint32_t colour_fields(const Particle& p) {
    uint32_t fields;
    std::memcpy(&fields, &p.red, sizeof fields);
    return fields;
}
uint8_t threshold_of(uint32_t fields) {
    uint8_t bytes[4];
    std::memcpy(bytes, &fields, sizeof bytes);
    return bytes[3];
}

// ---- pixel writers -----------------------------------------------------------------------------

bool host_is_little_endian() {
    const uint32_t one = 1;
    uint8_t first_byte;
    std::memcpy(&first_byte, &one, 1);
    return first_byte == 1;
}

// Line 12. Plots with the format resolved once per frame into per-channel tables, so that a pixel
// costs three loads and two ORs; the store width is fixed at compile time, and on a little-endian
// host, where the pixel's bytes lie in the value's order, the store is one copy. Every registered
// particle stands inside the world, so a target that covers the whole world needs no bounds check.
template <uint32_t BytesPerPixel, bool CoversWorld> class PixelWriter {
  public:
    PixelWriter(const FrameTarget& target, const PixelFormatInfo& format)
        : pixels_(target.pixels), pitch_(target.pitch), width_(target.width),
          height_(target.height) {
        for (uint32_t value = 0; value < 256; ++value) {
            auto v = static_cast<uint8_t>(value);
            red_bits_[value] = encode_pixel(format, v, 0, 0) & format.red_mask;
            green_bits_[value] = encode_pixel(format, 0, v, 0) & format.green_mask;
            blue_bits_[value] = encode_pixel(format, 0, 0, v) & format.blue_mask;
        }
    }

    void plot(const Particle& p) const {
        const int32_t x = p.x;
        const int32_t y = p.y;
        if (CoversWorld)
            assert(x >= 0 && x < world_width && y >= 0 && y < world_height);
        else if (static_cast<uint32_t>(x) >= width_ || static_cast<uint32_t>(y) >= height_)
            return;
        uint8_t* address =
            pixels_ + static_cast<intptr_t>(y) * pitch_ + static_cast<intptr_t>(x) * BytesPerPixel;
        const uint32_t value = red_bits_[p.red] | green_bits_[p.green] | blue_bits_[p.blue];
        if (host_is_little_endian())
            std::memcpy(address, &value, BytesPerPixel);
        else
            store_pixel(address, BytesPerPixel, value);
    }

  private:
    uint8_t* pixels_;
    intptr_t pitch_;
    uint32_t width_;
    uint32_t height_;
    uint32_t red_bits_[256];
    uint32_t green_bits_[256];
    uint32_t blue_bits_[256];
};

// A writer for one fixed layout needs a little-endian host (the colour fields' bytes lie in the
// value's order) and a target that covers the world (no bounds check).
struct ChannelLayout {
    uint32_t bytes_per_pixel;
    uint32_t red_mask, green_mask, blue_mask;
};

bool covers_world(const FrameTarget& target) {
    return target.width >= static_cast<uint32_t>(world_width) &&
           target.height >= static_cast<uint32_t>(world_height);
}

bool suits_layout(const ChannelLayout& layout, const FrameTarget& target,
                  const PixelFormatInfo& format) {
    return host_is_little_endian() && format.bytes_per_pixel == layout.bytes_per_pixel &&
           format.red_mask == layout.red_mask && format.green_mask == layout.green_mask &&
           format.blue_mask == layout.blue_mask && covers_world(target);
}

// The usual 24- and 32-bit layouts, masks 0xFF0000, 0x00FF00 and 0x0000FF: stored low byte first,
// the pixel's bytes are blue, green, red (and 0 at 32 bits), which is the particle's red, green and
// blue fields (consecutive bytes) reversed. A shift and a byte swap make the whole pixel.
template <uint32_t BytesPerPixel> class Rgb888Writer {
  public:
    Rgb888Writer(const FrameTarget& target, const PixelFormatInfo&)
        : pixels_(target.pixels), pitch_(target.pitch) {}

    static bool suits(const FrameTarget& target, const PixelFormatInfo& format) {
        return suits_layout({BytesPerPixel, 0xFF0000, 0x00FF00, 0x0000FF}, target, format);
    }

    void plot(const Particle& p) const {
        assert(p.x >= 0 && p.x < world_width && p.y >= 0 && p.y < world_height);
        // red | green << 8 | blue << 16 | threshold << 24 on a little-endian host
        const uint32_t pixel = bswap32(colour_fields(p) << 8);
        uint8_t* address = pixels_ + static_cast<intptr_t>(p.y) * pitch_ +
                           static_cast<intptr_t>(p.x) * BytesPerPixel;
        if (BytesPerPixel == 4) {
            std::memcpy(address, &pixel, 4);
        } else {
            const auto blue_green = static_cast<uint16_t>(pixel);
            std::memcpy(address, &blue_green, 2);
            address[2] = static_cast<uint8_t>(pixel >> 16);
        }
    }

  private:
    static uint32_t bswap32(uint32_t value) {
#if defined(__GNUC__)
        return __builtin_bswap32(value);
#else
        return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
#endif
    }

    uint8_t* pixels_;
    intptr_t pitch_;
};

// The 3-3-2 palette at 8 bits and the usual 16-bit layouts, 5-6-5 and 5-5-5: every channel is at
// most 8 bits wide, so each is the top of its field in the record's colour fields (red | green << 8
// | blue << 16 on a little-endian host), to be moved onto its mask.
constexpr ChannelLayout palette_332 = {1, palette_red_mask, palette_green_mask, palette_blue_mask};
constexpr ChannelLayout rgb_565 = {2, 0xF800, 0x07E0, 0x001F};
constexpr ChannelLayout rgb_555 = {2, 0x7C00, 0x03E0, 0x001F};

template <const ChannelLayout& Layout> class ShiftWriter {
  public:
    ShiftWriter(const FrameTarget& target, const PixelFormatInfo&)
        : pixels_(target.pixels), pitch_(target.pitch) {}

    static bool suits(const FrameTarget& target, const PixelFormatInfo& format) {
        return suits_layout(Layout, target, format);
    }

    void plot(const Particle& p) const {
        assert(p.x >= 0 && p.x < world_width && p.y >= 0 && p.y < world_height);
        const auto pixel = static_cast<uint16_t>(pixel_of(colour_fields(p)));
        uint8_t* address = pixels_ + static_cast<intptr_t>(p.y) * pitch_ +
                           static_cast<intptr_t>(p.x) * Layout.bytes_per_pixel;
        std::memcpy(address, &pixel, Layout.bytes_per_pixel);
    }

  private:
    // A channel's byte starts at bit `field` of the colour fields; moved by its shift, its bit 7
    // lies on the mask's highest bit.
    struct Channel {
        uint32_t mask;
        int field;

        constexpr int shift() const { return channel_shift(mask) - field; }
        // The channel's bits that the mask keeps, where they lie in the colour fields.
        constexpr uint32_t in_fields() const {
            return shift() >= 0 ? mask >> shift() : mask << -shift();
        }
    };
    static constexpr Channel red{Layout.red_mask, 0};
    static constexpr Channel green{Layout.green_mask, 8};
    static constexpr Channel blue{Layout.blue_mask, 16};

    static uint32_t moved(const Channel& c, uint32_t fields) {
        return c.shift() >= 0 ? (fields << c.shift()) & c.mask : (fields >> -c.shift()) & c.mask;
    }

    // Moves two or three channels with one multiplication instead of a shift and a mask each. The
    // product of the channels' bits and a sum of powers of two is the sum of shifted copies of
    // them; the powers are chosen so that each channel's own copy, shifted back by `right`, lies
    // on its mask. The copies must lie on separate bits, so that the sum is their OR, and the
    // others off the pixel: `moves_apart` checks both for a set of channels.
    template <const Channel&... Moved> static constexpr int right() {
        return -std::min({Moved.shift()...});
    }
    template <const Channel&... Moved> static constexpr uint64_t copies() {
        return ((uint64_t{1} << (Moved.shift() + right<Moved...>())) | ...);
    }
    template <const Channel&... Moved> static uint32_t moved_together(uint32_t fields) {
        const uint64_t bits = fields & (Moved.in_fields() | ...);
        return static_cast<uint32_t>((bits * copies<Moved...>()) >> right<Moved...>());
    }
    template <const Channel&... Moved> static constexpr bool moves_apart() {
        constexpr Channel channels[] = {Moved...};
        const uint64_t pixel = (uint64_t{1} << (8 * Layout.bytes_per_pixel)) - 1;
        uint64_t taken = 0;
        for (const Channel& by : channels)
            for (const Channel& bits : channels) {
                const uint64_t copy = uint64_t{bits.in_fields()}
                                      << (by.shift() + right<Moved...>());
                if ((copy & taken) != 0)
                    return false; // overlaps another copy: the sum carries
                taken |= copy;
                const uint64_t on_pixel = (copy >> right<Moved...>()) & pixel;
                if (&by != &bits && on_pixel != 0)
                    return false; // another channel's copy lands on the pixel
                if (&by == &bits && on_pixel != bits.mask)
                    return false; // not the channel's own place
            }
        return true;
    }

    // The 3-3-2 palette moves all three channels together. In the 16-bit layouts the copies of
    // the three overlap, so red and blue move together and green by its shift. The step measured
    // 1 to 2 % faster at 8 and 16 bits than with a shift for each channel.
    static uint32_t pixel_of(uint32_t fields) {
        if constexpr (moves_apart<red, green, blue>()) {
            return moved_together<red, green, blue>(fields);
        } else {
            static_assert(moves_apart<red, blue>(), "red and blue move apart");
            return moved_together<red, blue>(fields) | moved(green, fields);
        }
    }

    uint8_t* pixels_;
    intptr_t pitch_;
};

// ---- tables ------------------------------------------------------------------------------------

// Line 4. Cell offsets to the eight neighbours, in direction order, of a cell off the border.
constexpr int interior_offsets[direction_count] = {
    1,  -world_height + 1, -world_height, -world_height - 1,
    -1, world_height - 1,  world_height,  world_height + 1,
};

// The direction tables' rows: (sign of h + 1) * 3 + sign of v + 1; (0, 0) is no move.
constexpr int signs_index(int h, int v) {
    return ((h > 0) - (h < 0) + 1) * 3 + (v > 0) - (v < 0) + 1;
}
constexpr int sign_count = 9;
constexpr int no_signs = signs_index(0, 0);

// A move code: a direction 0 to 7, or this for a particle that stays.
constexpr uint8_t stays = direction_count;

// Lines 9 and 10. The direction whose offsets have the signs `signs`, turned by the turn byte's
// lowest two bits: 1 counter-clockwise, 3 clockwise, 0 and 2 not at all; `stays` for no signs.
constexpr uint8_t turned_move(int signs, int turn_bits) {
    constexpr int by_signs[sign_count] = {3, 2, 1, 4, 0, 0, 5, 6, 7};
    constexpr int turn_by_low_bits[4] = {0, direction_count - 1, 0, 1};
    if (signs == no_signs)
        return stays;
    return static_cast<uint8_t>((by_signs[signs] + turn_by_low_bits[turn_bits]) % direction_count);
}

// Line 8's drift: a direction code's own, and `no_drift` for every other flow value, colour
// markers included.
constexpr int no_drift = direction_count;
constexpr int drift_count = direction_count + 1;
constexpr int drift_of(int flow_value) {
    return flow_value < direction_count ? flow_value : no_drift;
}
constexpr int drift_dx(int drift) {
    return drift == no_drift ? 0 : direction_dx[drift];
}
constexpr int drift_dy(int drift) {
    return drift == no_drift ? 0 : direction_dy[drift];
}

// Lines 5 to 10 in the common case. A particle's class is all that its draws and its move depend
// on besides the cursor:
//   0 to 8    a push (h, v) other than (0, 0): the signs of the push plus the drift
//   9 to 17   a push of (0, 0) on drift 0 to 8: the tie-break draws two bytes first
constexpr int tie_classes = sign_count;
constexpr int class_count = sign_count + drift_count;

// The common case's pushes: h + 3 and v + 3 in 0 to 7, as (h + 3) * 8 + v + 3. Only the signs
// after the drift count, so this covers every push but those next to a stack of particles.
constexpr unsigned push_range = 8;
constexpr int push_offset = 3;
constexpr int class_of_push(int drift, unsigned push_index) {
    const int h = static_cast<int>(push_index / push_range) - push_offset;
    const int v = static_cast<int>(push_index % push_range) - push_offset;
    return h == 0 && v == 0 ? tie_classes + drift
                            : signs_index(h + drift_dx(drift), v + drift_dy(drift));
}

// Lines 7 to 10 for every class at every cursor position of one random table, as the cursor after
// the class's draws, the move they choose and the cell offset to its target (0 for `stays`), in
// arrays of their own so that each is one load without unpacking. A class's outcomes form a row of
// `row_length`, indexed by the cursor.
class OutcomeTable {
  public:
    static constexpr int row_length = 256;

    explicit OutcomeTable(const RandomTable& bytes) {
        // What each class draws by the lowest bits of the bytes at the cursor: the turn bits, or
        // the two tie-break bits and the turn bits after them.
        Draws by_signs[sign_count][4];
        for (int signs = 0; signs < sign_count; ++signs)
            for (int turn_bits = 0; turn_bits < 4; ++turn_bits)
                by_signs[signs][turn_bits] = {static_cast<uint8_t>(signs == no_signs ? 0 : 1),
                                              turned_move(signs, turn_bits)};
        Draws by_tie[drift_count][4][4];
        for (int drift = 0; drift < drift_count; ++drift)
            for (int tie_bits = 0; tie_bits < 4; ++tie_bits) {
                // Line 7: odd +1, even -1, for h and then v.
                const int h = (tie_bits >> 1) * 2 - 1;
                const int v = (tie_bits & 1) * 2 - 1;
                const int signs = signs_index(h + drift_dx(drift), v + drift_dy(drift));
                for (int turn_bits = 0; turn_bits < 4; ++turn_bits)
                    by_tie[drift][tie_bits][turn_bits] = {
                        static_cast<uint8_t>(signs == no_signs ? 2 : 3),
                        turned_move(signs, turn_bits)};
            }
        for (int cursor = 0; cursor < 256; ++cursor) {
            const int first = bytes[cursor];
            const int second = bytes[(cursor + 1) % 256];
            const int third = bytes[(cursor + 2) % 256];
            for (int signs = 0; signs < sign_count; ++signs)
                set(signs, cursor, by_signs[signs][first & 3]);
            const int tie_bits = (first & 1) << 1 | (second & 1);
            for (int drift = 0; drift < drift_count; ++drift)
                set(tie_classes + drift, cursor, by_tie[drift][tie_bits][third & 3]);
        }
    }

    uint8_t next_cursor[class_count * row_length];
    uint8_t move[class_count * row_length];
    int16_t cell_offset[class_count * row_length];

  private:
    struct Draws {
        uint8_t count;
        uint8_t move;
    };

    void set(int class_index, int cursor, Draws draws) {
        const int at = class_index * row_length + cursor;
        next_cursor[at] = static_cast<uint8_t>(cursor + draws.count);
        move[at] = draws.move;
        cell_offset[at] =
            static_cast<int16_t>(draws.move == stays ? 0 : interior_offsets[draws.move]);
    }
};

// Line 2. The colour a particle takes on a flow value, as its record's colour fields: a marker's
// colour with a mask that keeps only the threshold, and for any other value a mask that keeps all
// four.
struct PickUp {
    uint8_t keep[4];
    uint8_t colour[4];
};

// Every table a visit reads, side by side in the step's own memory so that no table takes a
// register of its own.
class StepTables {
  public:
    explicit StepTables(const RandomTable& bytes) : outcomes_(bytes) {
        for (int value = 0; value < 256; ++value) {
            const bool marker = value >= first_marker_value;
            const RgbColour colour =
                marker ? marker_palette[entry_for_marker(static_cast<uint8_t>(value))]
                       : RgbColour{0, 0, 0};
            const uint8_t keep = marker ? 0 : 0xFF;
            pick_up_[value] = {{keep, keep, keep, 0xFF},
                               {colour.red, colour.green, colour.blue, 0}};
            classes_row_[value] = static_cast<uint16_t>(drift_of(value) * push_range * push_range);
        }
        for (int drift = 0; drift < drift_count; ++drift)
            for (unsigned index = 0; index < push_range * push_range; ++index)
                classes_[drift * push_range * push_range + index] =
                    static_cast<uint16_t>(class_of_push(drift, index) * OutcomeTable::row_length);
        constexpr int16_t anywhere = 100;
        for (int d = 0; d < direction_count; ++d)
            position_steps_[d] = packed_position(static_cast<int16_t>(anywhere + direction_dx[d]),
                                                 static_cast<int16_t>(anywhere + direction_dy[d])) -
                                 packed_position(anywhere, anywhere);
        position_steps_[stays] = 0;
    }

    const PickUp& pick_up(uint8_t flow_value) const { return pick_up_[flow_value]; }

    // Lines 6 to 10 for threshold 0: where the outcomes of the class of a push on a flow value
    // start.
    unsigned outcomes_row(uint8_t flow_value, unsigned push_index) const {
        return classes_[size_t{classes_row_[size_t{flow_value}]} + push_index];
    }

    const OutcomeTable& outcomes() const { return outcomes_; }

    // What a move adds to the packed position: exact in either byte order while both coordinates
    // stay within 0 to 32767, as they do inside the world.
    uint32_t position_step(uint8_t move) const { return position_steps_[move]; }

  private:
    PickUp pick_up_[256];
    uint16_t classes_row_[256]; // by flow value: where its drift's classes start in `classes_`
    uint16_t classes_[drift_count * push_range * push_range]; // where each class's outcomes start
    uint32_t position_steps_[direction_count + 1];
    OutcomeTable outcomes_;
};

// Whether a particle stands on a marker changes from one particle to the next, so the pick-up is
// a select by table rather than a branch. Returns the record's colour fields after it.
ZAFIMU_ALWAYS_INLINE uint32_t pick_up_colour(const PickUp& pick_up, Particle& p) {
    uint32_t colour, keep;
    std::memcpy(&colour, pick_up.colour, sizeof colour);
    std::memcpy(&keep, pick_up.keep, sizeof keep);
    const uint32_t fields = (colour_fields(p) & keep) | colour;
    std::memcpy(&p.red, &fields, sizeof fields);
    return fields;
}

// The tables of a random table. The program's random table never changes, so each thread keeps
// the tables of the last one it stepped with and makes new ones only when the bytes differ.
const StepTables& tables_for(const RandomTable& bytes) {
    thread_local std::unique_ptr<StepTables> tables;
    thread_local RandomTable made_from;
    if (!tables || std::memcmp(made_from, bytes, sizeof made_from) != 0) {
        tables = std::make_unique<StepTables>(bytes);
        std::memcpy(made_from, bytes, sizeof made_from);
    }
    return *tables;
}

// ---- the common visit --------------------------------------------------------------------------

// Two cells or more from the border, so that neither the neighbourhood nor a move reaches it.
// Unsigned comparisons, so that each side is one test.
constexpr bool is_inner(int x, int y) {
    return static_cast<unsigned>(x - 2) < static_cast<unsigned>(world_width - 4) &&
           static_cast<unsigned>(y - 2) < static_cast<unsigned>(world_height - 4);
}

// Lines 4 and 5 for a particle on an inner cell: false next to a stack of particles, where its
// push lies outside the common case; otherwise true, with its push as an index of the common case.
// The push points away from the more crowded side: the left column minus the right column, the
// upper row minus the lower row; corner neighbours count in both.
ZAFIMU_ALWAYS_INLINE bool common_push(const OccupancyGrid& occupancy, intptr_t cell,
                                      unsigned& push_index) {
    const uint16_t* around = occupancy + cell;
    const int c0 = around[interior_offsets[0]], c1 = around[interior_offsets[1]],
              c2 = around[interior_offsets[2]], c3 = around[interior_offsets[3]],
              c4 = around[interior_offsets[4]], c5 = around[interior_offsets[5]],
              c6 = around[interior_offsets[6]], c7 = around[interior_offsets[7]];
    const int rising_diagonal = c1 - c5;  // lower left minus upper right
    const int falling_diagonal = c3 - c7; // upper left minus lower right
    const auto h_index =
        static_cast<unsigned>(falling_diagonal + rising_diagonal + c2 - c6 + push_offset);
    const auto v_index =
        static_cast<unsigned>(falling_diagonal - rising_diagonal + c4 - c0 + push_offset);
    push_index = h_index * push_range + v_index;
    return (h_index | v_index) < push_range;
}

// The target's new count of a common visit, worked out but not yet stored. Where the target lies
// is known only at the end of the visit's chain of loads (the class, the outcome, its cell
// offset), and a store to so late an address holds back the next visit's reads of its neighbours'
// counts; stored after them instead, it does not (the frame measured 5 % faster). A visit that
// may read or write the pending cell stores it first. With nothing pending, cell 0 (a corner, which
// no common visit reaches) is stored with its own count.
struct PendingCount {
    intptr_t cell;
    uint16_t count;
};

PendingCount nothing_pending(const OccupancyGrid& occupancy) {
    return {0, occupancy[0]};
}

ZAFIMU_ALWAYS_INLINE void store_pending(OccupancyGrid& occupancy, const PendingCount& pending) {
    occupancy[pending.cell] = pending.count;
}

// Whether `other` may lie among the 3 x 3 cells around `cell`: a cell difference this small covers
// every such pair (and a band of others).
constexpr bool may_be_around(intptr_t cell, intptr_t other) {
    constexpr intptr_t reach = world_height + 1;
    return static_cast<uintptr_t>(other - cell + reach) <= 2 * reach;
}

// Line 11 for the outcome a common visit drew. A target is occupied exactly when its count is not
// 0. A particle that stays has its own cell as target and is never moved, even where that count
// reads 0 (65,536 particles on one cell wrap it). Two cells from the border, no target lies on it,
// so there is no respawn.
//
// Whether a particle finds its target free changes from one particle to the next, so the move is
// one of 0 or 1 cells, added to the counts and the position where they lie. The target's count is
// left pending, and the one pending before is stored.
ZAFIMU_ALWAYS_INLINE void common_move(const StepTables& tables, OccupancyGrid& occupancy,
                                      Particle& p, intptr_t cell, unsigned outcome,
                                      PendingCount& pending) {
    const uint8_t move = tables.outcomes().move[outcome];
    const intptr_t target = cell + tables.outcomes().cell_offset[outcome];
    // All ones when the move is made (a free target, and a move that is not `stays`), 0 when not:
    // the sign bits of count - 1 and move - stays.
    const int32_t target_count = occupancy[target];
    const int32_t made = ((target_count - 1) & (static_cast<int32_t>(move) - stays)) >> 31;
    occupancy[cell] = static_cast<uint16_t>(occupancy[cell] + made);
    store_pending(occupancy, pending);
    pending = {target, static_cast<uint16_t>(target_count - made)};
    const uint32_t position =
        position_of(p) + (tables.position_step(move) & static_cast<uint32_t>(made));
    std::memcpy(&p.x, &position, sizeof position);
}

// ---- any other visit ---------------------------------------------------------------------------

// Line 11's respawn. A move into column 0, column 639, row 0 or row 479 (tested in that order)
// ends on a start pixel instead, with that pixel's start colour.
void respawn(OccupancyGrid& occupancy, Particle& p, int x, int y) {
    place_on_start_pixel(p, respawn_pixel(x, y));
    ++occupancy[cell_index(p.x, p.y)];
}

// Line 4 for any cell: the world is a torus for the neighbourhood, so a border cell's neighbours
// lie on the opposite border.
struct WrappedOffsets {
    int offset[direction_count];

    WrappedOffsets(int x, int y) {
        const int left = x == 0 ? (world_width - 1) * world_height : -world_height;
        const int right = x == world_width - 1 ? -(world_width - 1) * world_height : world_height;
        const int up = y == 0 ? world_height - 1 : -1;
        const int down = y == world_height - 1 ? -(world_height - 1) : 1;
        offset[0] = down;
        offset[1] = left + down;
        offset[2] = left;
        offset[3] = left + up;
        offset[4] = up;
        offset[5] = right + up;
        offset[6] = right;
        offset[7] = right + down;
    }
};

// Lines 4 to 11 for a particle that is not fixed, wherever it stands and whatever its threshold
// and its neighbours' counts: the few that the common visit leaves. Returns the cursor after its
// draws.
ZAFIMU_RARE unsigned any_visit(OccupancyGrid& occupancy, Particle& p, intptr_t cell,
                               uint8_t flow_value, const RandomTable& bytes, unsigned cursor) {
    const auto draw = [&] { return bytes[cursor++ % 256]; };
    const WrappedOffsets wrapped(p.x, p.y);
    int c[direction_count];
    int crowd = 0;
    for (int d = 0; d < direction_count; ++d) {
        c[d] = occupancy[cell + wrapped.offset[d]];
        crowd += c[d];
    }
    int h = (c[1] + c[2] + c[3]) - (c[5] + c[6] + c[7]);
    int v = (c[3] + c[4] + c[5]) - (c[0] + c[1] + c[7]);
    if (crowd < p.threshold) { // line 6
        h = 0;
        v = 0;
    } else if (h == 0 && v == 0) { // line 7
        h = (draw() & 1) != 0 ? 1 : -1;
        v = (draw() & 1) != 0 ? 1 : -1;
    }
    const int drift = drift_of(flow_value); // line 8
    const int signs = signs_index(h + drift_dx(drift), v + drift_dy(drift));
    if (signs == no_signs) // line 9
        return cursor % 256;
    const uint8_t d = turned_move(signs, draw() & 3); // line 10
    if (c[d] != 0)                                    // line 11
        return cursor % 256;
    --occupancy[cell];
    int x = p.x + direction_dx[d];
    int y = p.y + direction_dy[d];
    x = x < 0 ? world_width - 1 : (x == world_width ? 0 : x);
    y = y < 0 ? world_height - 1 : (y == world_height ? 0 : y);
    if (x == 0 || x == world_width - 1 || y == 0 || y == world_height - 1) {
        respawn(occupancy, p, x, y);
    } else {
        p.x = static_cast<int16_t>(x);
        p.y = static_cast<int16_t>(y);
        ++occupancy[cell + wrapped.offset[d]];
    }
    return cursor % 256;
}

// ---- the loop ----------------------------------------------------------------------------------

// How many slots ahead of its visit a particle's cell is found and its cache lines asked for. A
// particle does not move before its own visit, so where it stands then is where its visit will
// look. Four measured fastest: eight as fast until the visit's tests moved into look_at, 7 %
// slower since; 6, 16 and 24 slower.
constexpr int32_t look_ahead = 4;

// What look_at finds for a slot: the cell of its particle, kept as it is when the visit will be a
// common one, and as its complement (a negative number) when it will not.
using Sighting = intptr_t;

// Finds the particle in slot i and whether its visit will be a common one: the slot's own particle
// (line 1), of threshold 0 (not fixed, pushed by any crowd) and two cells or more from the border.
// None of this changes before its visit: the visits in between move only their own particles and
// change no slot and no threshold. Also asks for the cache lines of its flow byte and of its column
// and the two beside it around its row; these addresses are only computed, never read, so they are
// worked out as integers.
ZAFIMU_ALWAYS_INLINE Sighting look_at(const ParticleWorld& world, int32_t i) {
    const Particle& p = *world.slots[i];
    const intptr_t cell = cell_index(p.x, p.y);
    const auto occupancy = reinterpret_cast<uintptr_t>(world.occupancy);
    const auto at = static_cast<uintptr_t>(cell);
    constexpr uintptr_t column = world_height * sizeof(uint16_t);
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(occupancy + at * 2 - column - 2));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(occupancy + at * 2 - 2));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(occupancy + at * 2 + column - 2));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(world.flow) + at));
    const bool common = (p.slot == i) & is_inner(p.x, p.y) & (p.threshold == 0);
    return common ? cell : ~cell;
}

// Lines 4 to 11 for a particle that the common visit leaves, with the pending count stored first.
ZAFIMU_RARE unsigned visit_any(ParticleWorld& world, Particle& p, intptr_t cell, uint8_t flow_value,
                               unsigned cursor, PendingCount& pending) {
    store_pending(world.occupancy, pending);
    cursor = any_visit(world.occupancy, p, cell, flow_value, world.random_bytes, cursor);
    pending = nothing_pending(world.occupancy);
    return cursor;
}

// Lines 1 to 11 for the particle in slot i, as look_at saw it; returns the cursor after its draws.
// Taking the cell from there, rather than from the particle's record, shortens the chain of loads
// that each visit waits on, and a common visit tests nothing more about its particle. Every visit
// but a fixed particle's stores the pending count before it could read it: the common one only
// when the pending cell may lie around its own.
ZAFIMU_ALWAYS_INLINE unsigned visit(ParticleWorld& world, int32_t i, Sighting seen,
                                    const StepTables& tables, unsigned cursor,
                                    PendingCount& pending) {
    Particle& p = *world.slots[i];
    if (seen < 0) {
        // Another slot's particle, a fixed one (the program's walls, a predicted branch since they
        // fill the low slots), one near the border or of another threshold.
        if (p.slot != i) // line 1
            return cursor;
        const intptr_t cell = ~seen;
        const uint8_t flow_value = world.flow[cell];
        const uint8_t threshold = threshold_of(pick_up_colour(tables.pick_up(flow_value), p));
        if (threshold == fixed_threshold) // line 3
            return cursor;
        return visit_any(world, p, cell, flow_value, cursor, pending);
    }
    const intptr_t cell = seen;
    const uint8_t flow_value = world.flow[cell];
    pick_up_colour(tables.pick_up(flow_value), p); // line 2; its threshold, 0, is kept
    if (may_be_around(cell, pending.cell)) {
        store_pending(world.occupancy, pending);
        pending = nothing_pending(world.occupancy);
    }
    unsigned push_index;
    if (common_push(world.occupancy, cell, push_index)) {
        // The whole random part of the visit, and the cursor's only dependence on the particle
        // before.
        const unsigned outcome = tables.outcomes_row(flow_value, push_index) + cursor;
        common_move(tables, world.occupancy, p, cell, outcome, pending);
        return tables.outcomes().next_cursor[outcome];
    }
    return visit_any(world, p, cell, flow_value, cursor, pending);
}

// Lines 1 to 11 for every particle. What look_at found waits in a ring, each until its visit:
// slot s in place s % look_ahead.
void move_particles(ParticleWorld& world) {
    // A copy of about 22 KB in the step's own frame: every table is then read at a fixed distance
    // from the stack pointer rather than through a register of its own, which measured a little
    // faster than reading them where they are kept.
    StepTables tables = tables_for(world.random_bytes);
    unsigned cursor = world.random_cursor;
    PendingCount pending = nothing_pending(world.occupancy);
    Sighting sightings[look_ahead];
    const auto ring = [](int32_t slot) { return static_cast<uint32_t>(slot) % look_ahead; };
    // Visits slot s, then looks at the slot look_ahead below it, whose sighting takes the same
    // place.
    const auto visit_and_look_ahead = [&](int32_t s, Sighting& place) ZAFIMU_ALWAYS_INLINE_LAMBDA {
        cursor = visit(world, s, place, tables, cursor, pending);
        place = look_at(world, s - look_ahead);
    };
    const int32_t count = world.count;
    int32_t i = count - 1;
    for (int32_t j = i; j >= 0 && j > i - look_ahead; --j)
        sightings[ring(j)] = look_at(world, j);
    // One at a time until slot i takes the ring's last place, then a round of the ring at a time,
    // each slot's place fixed.
    static_assert(look_ahead == 4, "a round visits four slots");
    for (; i >= look_ahead && ring(i) != look_ahead - 1; --i)
        visit_and_look_ahead(i, sightings[ring(i)]);
    for (; i >= look_ahead + 3; i -= 4) {
        visit_and_look_ahead(i, sightings[3]);
        visit_and_look_ahead(i - 1, sightings[2]);
        visit_and_look_ahead(i - 2, sightings[1]);
        visit_and_look_ahead(i - 3, sightings[0]);
    }
    for (; i >= look_ahead; --i)
        visit_and_look_ahead(i, sightings[ring(i)]);
    for (; i >= 0; --i)
        cursor = visit(world, i, sightings[ring(i)], tables, cursor, pending);
    store_pending(world.occupancy, pending);
    world.random_cursor = static_cast<uint8_t>(cursor);
}

// Line 12 for every particle, in the same order, once all have moved: a particle's place and
// colour do not change after its own visit, so the frame is the one that plotting each particle
// right after its visit would leave.
template <class Writer> void plot_particles(const ParticleWorld& world, const Writer& writer) {
    const auto plot_slot = [&](int32_t i) ZAFIMU_ALWAYS_INLINE_LAMBDA {
        const Particle& p = *world.slots[i];
        if (p.slot == i) // line 1
            writer.plot(p);
    };
    // Four slots a turn, a quarter of the loop's own work: the step measured about 1 % faster.
    int32_t i = world.count - 1;
    for (; i >= 3; i -= 4) {
        plot_slot(i);
        plot_slot(i - 1);
        plot_slot(i - 2);
        plot_slot(i - 3);
    }
    for (; i >= 0; --i)
        plot_slot(i);
}

template <class Writer>
void plot_with(const ParticleWorld& world, const FrameTarget& target,
               const PixelFormatInfo& format) {
    plot_particles(world, Writer(target, format));
}

template <bool CoversWorld>
void plot_at_depth(const ParticleWorld& world, const FrameTarget& target,
                   const PixelFormatInfo& format) {
    switch (format.bytes_per_pixel) {
    case 1:
        plot_with<PixelWriter<1, CoversWorld>>(world, target, format);
        break;
    case 2:
        plot_with<PixelWriter<2, CoversWorld>>(world, target, format);
        break;
    case 3:
        plot_with<PixelWriter<3, CoversWorld>>(world, target, format);
        break;
    case 4:
        plot_with<PixelWriter<4, CoversWorld>>(world, target, format);
        break;
    default: // other pixel sizes are written nowhere
        break;
    }
}

} // namespace

void plot_world(const ParticleWorld& world, const FrameTarget& target,
                const PixelFormatInfo& format) {
    if (Rgb888Writer<4>::suits(target, format))
        plot_with<Rgb888Writer<4>>(world, target, format);
    else if (Rgb888Writer<3>::suits(target, format))
        plot_with<Rgb888Writer<3>>(world, target, format);
    else if (ShiftWriter<palette_332>::suits(target, format))
        plot_with<ShiftWriter<palette_332>>(world, target, format);
    else if (ShiftWriter<rgb_565>::suits(target, format))
        plot_with<ShiftWriter<rgb_565>>(world, target, format);
    else if (ShiftWriter<rgb_555>::suits(target, format))
        plot_with<ShiftWriter<rgb_555>>(world, target, format);
    else if (covers_world(target))
        plot_at_depth<true>(world, target, format);
    else
        plot_at_depth<false>(world, target, format);
}

void step_world(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    if (world.count == 0)
        return;
    move_particles(world);
    plot_world(world, target, format);
}
