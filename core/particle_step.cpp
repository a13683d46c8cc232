// The per-frame movement rule, made fast. The rule is written plainly, with its lines numbered 1
// to 12, in core/reference_step.h and .cpp; read it first. This file does the same work in the
// same order, particle by particle and draw by draw, and every trick says which lines it carries
// out:
//
//   line    trick
//   1, 3    the loop (step_particles): the slot check and the fixed test stay branches
//   2       pick_up_colour: a select by table (PickUpTable) rather than a branch on "marker?"
//   4       interior_offsets: cell-index offsets instead of wrapped coordinates; WrappedOffsets
//           only for the rare particle standing on the border
//   5       move_particle: h and v from the two diagonals they share
//   6, 7    move_particle: `pushed` and `tie` as 0/1 masks rather than branches; pair_bits reads
//           both tie-break bits at once
//   8       DriftTable: offsets for every flow value, 0 for markers, so the drift has no test
//   9, 10   TurnedMoves: the signs of (h, v) and the turn bits give the direction and the
//           target's offsets in one lookup
//   11      the target's count read directly (no neighbour mask); `moves` adds 0 or 1 to the
//           counts; the respawn is the one real branch, to the start pixels of set-up
//   12      the pixel writers: per-channel tables resolved once per frame (PixelWriter), and a
//           byte swap for the usual 32-bit layout (Xrgb8888Writer)
//   -       prefetch_cells: asks early for the cells a particle further down will read
//
// Sections: pixel writer | neighbourhood | one particle | the loop
#include "core/particle_step.h"

#include "core/flow_map.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

// ---- pixel writer ------------------------------------------------------------------------------

// Line 12. Plots with the format resolved once per frame into per-channel tables, so that a pixel
// costs three loads and two ORs; the store width is fixed at compile time. Every registered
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

    void plot(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) const {
        if (CoversWorld)
            assert(x >= 0 && x < world_width && y >= 0 && y < world_height);
        else if (static_cast<uint32_t>(x) >= width_ || static_cast<uint32_t>(y) >= height_)
            return;
        uint8_t* address =
            pixels_ + static_cast<intptr_t>(y) * pitch_ + static_cast<intptr_t>(x) * BytesPerPixel;
        store_pixel(address, BytesPerPixel, red_bits_[red] | green_bits_[green] | blue_bits_[blue]);
    }

    void plot(const Particle& p) const { plot(p.x, p.y, p.red, p.green, p.blue); }

  private:
    uint8_t* pixels_;
    intptr_t pitch_;
    uint32_t width_;
    uint32_t height_;
    uint32_t red_bits_[256];
    uint32_t green_bits_[256];
    uint32_t blue_bits_[256];
};

// The usual 32-bit layout, masks 0xFF0000, 0x00FF00 and 0x0000FF: stored low byte first, the
// pixel's bytes are blue, green, red, 0, which is the particle's red, green and blue fields
// (consecutive bytes) reversed. One load, shift and byte swap make the whole pixel.
static_assert(offsetof(Particle, green) == offsetof(Particle, red) + 1 &&
                  offsetof(Particle, blue) == offsetof(Particle, red) + 2 &&
                  offsetof(Particle, threshold) == offsetof(Particle, red) + 3,
              "the colour fields are followed by the threshold");

class Xrgb8888Writer {
  public:
    Xrgb8888Writer(const FrameTarget& target, const PixelFormatInfo&)
        : pixels_(target.pixels), pitch_(target.pitch) {}

    static bool suits(const FrameTarget& target, const PixelFormatInfo& format) {
        return host_is_little_endian() && format.bytes_per_pixel == 4 &&
               format.red_mask == 0xFF0000 && format.green_mask == 0x00FF00 &&
               format.blue_mask == 0x0000FF && target.width >= static_cast<uint32_t>(world_width) &&
               target.height >= static_cast<uint32_t>(world_height);
    }

    void plot(const Particle& p) const {
        assert(p.x >= 0 && p.x < world_width && p.y >= 0 && p.y < world_height);
        // red | green << 8 | blue << 16 | threshold << 24 on a little-endian host
        uint32_t fields;
        std::memcpy(&fields, &p.red, sizeof fields);
        const uint32_t pixel = bswap32(fields << 8);
        std::memcpy(pixels_ + static_cast<intptr_t>(p.y) * pitch_ + static_cast<intptr_t>(p.x) * 4,
                    &pixel, sizeof pixel);
    }

  private:
    static bool host_is_little_endian() {
        const uint32_t one = 1;
        uint8_t first_byte;
        std::memcpy(&first_byte, &one, 1);
        return first_byte == 1;
    }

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

// Bytes per pixel other than 1 to 4 write nothing.
class NullWriter {
  public:
    NullWriter(const FrameTarget&, const PixelFormatInfo&) {}
    void plot(const Particle&) const {}
};

// ---- neighbourhood -----------------------------------------------------------------------------

#if defined(__GNUC__)
#define ZAFIMU_ALWAYS_INLINE inline __attribute__((always_inline))
#define ZAFIMU_RARE __attribute__((noinline, cold))
#define ZAFIMU_PREFETCH(address) __builtin_prefetch(address)
#else
#define ZAFIMU_ALWAYS_INLINE inline
#define ZAFIMU_RARE
#define ZAFIMU_PREFETCH(address) static_cast<void>(address)
#endif

// Line 4. Cell offsets to the eight neighbours, in direction order, of a cell off the border.
constexpr int interior_offsets[direction_count] = {
    1,  -world_height + 1, -world_height, -world_height - 1,
    -1, world_height - 1,  world_height,  world_height + 1,
};

// The same offsets for any cell: the world is a torus for the neighbourhood, so a border cell's
// neighbours lie on the opposite border.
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

// Unsigned comparisons, so that each side is one test.
constexpr bool is_interior(int x, int y) {
    return static_cast<unsigned>(x - 1) < static_cast<unsigned>(world_width - 2) &&
           static_cast<unsigned>(y - 1) < static_cast<unsigned>(world_height - 2);
}

// Rows of the direction table: (sign h + 1) * 3 + sign v + 1; (0, 0) is no move.
constexpr int signs_index(int h, int v) {
    return ((h > 0) - (h < 0) + 1) * 3 + (v > 0) - (v < 0) + 1;
}
constexpr int no_signs = signs_index(0, 0);

// Line 8. Drift by flow value: a direction code's offsets, and nothing for a colour marker or any
// other value, so that the drift needs no test of its own.
struct DriftTable {
    int8_t dx[256] = {};
    int8_t dy[256] = {};
    constexpr DriftTable() {
        for (int d = 0; d < direction_count; ++d) {
            dx[d] = direction_dx[d];
            dy[d] = direction_dy[d];
        }
    }
};
// A move: its direction, that direction's offsets and the cell offset to the target of a
// particle off the border.
struct Move {
    int32_t cell_offset;
    int8_t dx;
    int8_t dy;
    uint8_t direction;
};
// Lines 9 and 10. The move by the signs of (h, v), as their signs_index, and by the lowest two bits
// of the turn byte: the direction whose offsets have those signs, turned by 1 counter-clockwise, by
// 3 clockwise, and kept by 0 and 2. (0, 0) has no direction; its row holds a move that is looked up
// but never made.
struct TurnedMoves {
    Move table[9][4] = {};
    constexpr TurnedMoves() {
        constexpr int by_signs[9] = {3, 2, 1, 4, 0, 0, 5, 6, 7};
        constexpr int turn_by_low_bits[4] = {0, direction_count - 1, 0, 1};
        for (int signs = 0; signs < 9; ++signs)
            for (int bits = 0; bits < 4; ++bits) {
                const int d = signs == no_signs
                                  ? 0
                                  : (by_signs[signs] + turn_by_low_bits[bits]) % direction_count;
                table[signs][bits] = {interior_offsets[d], direction_dx[d], direction_dy[d],
                                      static_cast<uint8_t>(d)};
            }
    }
};
// The step's fixed lookup tables side by side.
struct StepTables {
    DriftTable drift;
    TurnedMoves turned_move;
};
constexpr StepTables tables;

// Line 2. The colour a particle takes on each flow value, as the four bytes red, green, blue and
// threshold of its record: a marker's colour with a mask that keeps only the threshold, and for
// any other value a mask that keeps all four.
struct PickUpTable {
    uint8_t colour[256][4] = {};
    uint8_t keep[256][4] = {};
    explicit PickUpTable(const MarkerPalette& palette) {
        for (int value = 0; value < 256; ++value) {
            const bool marker = value >= first_marker_value;
            if (marker) {
                const RgbColour& c = palette[entry_for_marker(static_cast<uint8_t>(value))];
                colour[value][0] = c.red;
                colour[value][1] = c.green;
                colour[value][2] = c.blue;
            }
            for (int byte = 0; byte < 4; ++byte)
                keep[value][byte] = marker && byte < 3 ? 0 : 0xFF;
        }
    }
};

// Whether a particle stands on a marker changes from one particle to the next, so the pick-up is
// a select by table rather than a branch.
ZAFIMU_ALWAYS_INLINE void pick_up_colour(const PickUpTable& pick_up, Particle& p,
                                         uint8_t flow_value) {
    uint32_t fields, colour, keep;
    std::memcpy(&fields, &p.red, sizeof fields);
    std::memcpy(&colour, pick_up.colour[flow_value], sizeof colour);
    std::memcpy(&keep, pick_up.keep[flow_value], sizeof keep);
    fields = (fields & keep) | colour;
    std::memcpy(&p.red, &fields, sizeof fields);
}

// Line 11's respawn. A move into column 0, column 639, row 0 or row 479 (tested in that order)
// ends on a start pixel instead, with that pixel's start colour.
ZAFIMU_RARE void respawn(OccupancyGrid& occupancy, Particle& p, int x, int y) {
    const StartPixel& start = x == 0                 ? start_pixels[3]
                              : x == world_width - 1 ? start_pixels[2]
                              : y == 0               ? start_pixels[1]
                                                     : start_pixels[0];
    p.x = start.x;
    p.y = start.y;
    p.red = start.colour.red;
    p.green = start.colour.green;
    p.blue = start.colour.blue;
    ++occupancy[cell_index(p.x, p.y)];
}

// ---- one particle ------------------------------------------------------------------------------

// Random draws with the cursor kept in a register for the whole step.
struct RandomDraws {
    const RandomTable& bytes;
    // For each cursor position, the lowest bits of the byte there (bit 1) and of the next one
    // (bit 0): a whole tie-break in one read.
    const uint8_t (&pair_bits)[256];
    uint8_t cursor;
};

void fill_pair_bits(const RandomTable& bytes, uint8_t (&pair_bits)[256]) {
    for (int i = 0; i < 256; ++i)
        pair_bits[i] = static_cast<uint8_t>((bytes[i] & 1) << 1 | (bytes[(i + 1) % 256] & 1));
}

// Lines 4 to 11 for one particle that is not fixed. `flow_value` is its cell's flow byte;
// `offsets` lead to its neighbours. A target is occupied exactly when its count, read before the
// move, is not 0, so the count stands in for the neighbour mask.
//
// In a packed stream, whether a particle draws a tie-break, finds a direction and finds its
// target free changes from one particle to the next, so these are values and selects rather than
// branches, and the move adds 0 or 1 to the counts; only the rare respawn is a branch.
template <bool Wrapping>
ZAFIMU_ALWAYS_INLINE void move_particle(OccupancyGrid& occupancy, Particle& p, intptr_t cell,
                                        uint8_t flow_value, const int (&offsets)[direction_count],
                                        RandomDraws& random) {
    // Lines 4 and 5. The push points away from the more crowded side: the left column minus the
    // right column, the upper row minus the lower row. Corner neighbours count in both.
    const uint16_t* around = occupancy + cell;
    const int c0 = around[offsets[0]], c1 = around[offsets[1]], c2 = around[offsets[2]],
              c3 = around[offsets[3]], c4 = around[offsets[4]], c5 = around[offsets[5]],
              c6 = around[offsets[6]], c7 = around[offsets[7]];
    const int rising_diagonal = c1 - c5;  // lower left minus upper right
    const int falling_diagonal = c3 - c7; // upper left minus lower right
    int h = falling_diagonal + rising_diagonal + c2 - c6;
    int v = falling_diagonal - rising_diagonal + c4 - c0;

    // Lines 6 to 8. Too few neighbours to push: only the drift moves the particle, and nothing is
    // drawn. Every moving particle of the program has threshold 0, which any crowd reaches.
    int pushed = 1;
    if (p.threshold != 0)
        pushed = c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7 >= p.threshold;
    const int tie = pushed & ((h | v) == 0);
    const int pair = random.pair_bits[random.cursor];
    h = (h & -pushed) + tie * ((pair >> 1) * 2 - 1) + tables.drift.dx[flow_value];
    v = (v & -pushed) + tie * ((pair & 1) * 2 - 1) + tables.drift.dy[flow_value];
    random.cursor = static_cast<uint8_t>(random.cursor + tie * 2);
    const int signs = signs_index(h, v);

    // Lines 9 and 10: the turn byte is read always but counted only when there is a direction.
    const int heads = signs != no_signs; // if not, it stays and draws nothing more
    const Move& move = tables.turned_move.table[signs][random.bytes[random.cursor] & 3];
    random.cursor = static_cast<uint8_t>(random.cursor + heads);
    const intptr_t target = cell + (Wrapping ? offsets[move.direction] : move.cell_offset);
    const int moves = heads & (occupancy[target] == 0);

    // Line 11.
    int x = p.x + move.dx;
    int y = p.y + move.dy;
    if (Wrapping) {
        x = x < 0 ? world_width - 1 : (x == world_width ? 0 : x);
        y = y < 0 ? world_height - 1 : (y == world_height ? 0 : y);
    }
    if ((moves & !is_interior(x, y)) != 0) {
        --occupancy[cell];
        respawn(occupancy, p, x, y);
        return;
    }
    occupancy[cell] = static_cast<uint16_t>(occupancy[cell] - moves);
    occupancy[target] = static_cast<uint16_t>(occupancy[target] + moves);
    p.x = static_cast<int16_t>(p.x + ((x - p.x) & -moves));
    p.y = static_cast<int16_t>(p.y + ((y - p.y) & -moves));
}

// Particles standing on a border cell, which only a direct placement can produce.
ZAFIMU_RARE void move_particle_on_border(OccupancyGrid& occupancy, Particle& p, intptr_t cell,
                                         uint8_t flow_value, RandomDraws& random) {
    const WrappedOffsets wrapped(p.x, p.y);
    move_particle<true>(occupancy, p, cell, flow_value, wrapped.offset, random);
}

// ---- the loop ----------------------------------------------------------------------------------

// How many slots ahead the step asks for the cells it will read. A particle does not move before
// its own visit, so where it stands now is where its visit will look.
constexpr int32_t prefetch_distance = 8;

// Asks for the cache lines of a particle's flow byte and of its column and the two beside it
// around its row. The addresses are only computed, never read, so they are worked out as
// integers.
ZAFIMU_ALWAYS_INLINE void prefetch_cells(const ParticleWorld& world, const Particle& p) {
    const auto cell = static_cast<uintptr_t>(cell_index(p.x, p.y));
    constexpr uintptr_t column_bytes = world_height * sizeof(uint16_t);
    const uintptr_t above =
        reinterpret_cast<uintptr_t>(world.occupancy) + (cell - 1) * sizeof(uint16_t);
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(above - column_bytes));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(above));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(above + column_bytes));
    ZAFIMU_PREFETCH(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(world.flow) + cell));
}

template <class Writer> void step_particles(ParticleWorld& world, const Writer& writer) {
    OccupancyGrid& occupancy = world.occupancy;
    const FlowMap& flow = world.flow;
    uint8_t pair_bits[256];
    fill_pair_bits(world.random_bytes, pair_bits);
    RandomDraws random{world.random_bytes, pair_bits, world.random_cursor};
    static const PickUpTable pick_up(marker_palette);

    for (int32_t i = world.count - 1; i >= 0; --i) {
        if (i >= prefetch_distance)
            prefetch_cells(world, *world.slots[i - prefetch_distance]);
        Particle& p = *world.slots[i];
        if (p.slot != i) // line 1
            continue;
        const intptr_t cell = cell_index(p.x, p.y);
        const uint8_t flow_value = flow[cell];
        pick_up_colour(pick_up, p, flow_value); // line 2
        if (p.threshold != fixed_threshold) {   // line 3
            if (is_interior(p.x, p.y))
                move_particle<false>(occupancy, p, cell, flow_value, interior_offsets, random);
            else
                move_particle_on_border(occupancy, p, cell, flow_value, random);
        }
        writer.plot(p); // line 12
    }
    world.random_cursor = random.cursor;
}

template <class Writer>
void step_all(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    if (world.count == 0)
        return;
    step_particles(world, Writer(target, format));
}

template <bool CoversWorld>
void step_at_depth(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    switch (format.bytes_per_pixel) {
    case 1:
        step_all<PixelWriter<1, CoversWorld>>(world, target, format);
        break;
    case 2:
        step_all<PixelWriter<2, CoversWorld>>(world, target, format);
        break;
    case 3:
        step_all<PixelWriter<3, CoversWorld>>(world, target, format);
        break;
    case 4:
        step_all<PixelWriter<4, CoversWorld>>(world, target, format);
        break;
    default:
        step_all<NullWriter>(world, target, format);
        break;
    }
}

} // namespace

void step_world(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    if (Xrgb8888Writer::suits(target, format))
        step_all<Xrgb8888Writer>(world, target, format);
    else if (target.width >= static_cast<uint32_t>(world_width) &&
             target.height >= static_cast<uint32_t>(world_height))
        step_at_depth<true>(world, target, format);
    else
        step_at_depth<false>(world, target, format);
}
