// The per-frame movement rule: every particle, from the last slot down, picks up a marker colour,
// is pushed away from crowded neighbours, drifts along the flow map, turns at random, moves into
// an empty neighbour cell or respawns at the centre, and is plotted.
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

// Plots with the format resolved once per frame into per-channel tables, so that a pixel costs
// three loads and two ORs; the store width is fixed at compile time. Every registered particle
// stands inside the world, so a target that covers the whole world needs no bounds check.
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
#else
#define ZAFIMU_ALWAYS_INLINE inline
#define ZAFIMU_RARE
#endif

// Cell offsets to the eight neighbours, in direction order, of a cell off the border.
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

constexpr bool is_interior(int x, int y) {
    return x > 0 && x < world_width - 1 && y > 0 && y < world_height - 1;
}

// Rows of the direction table: (sign h + 1) * 3 + sign v + 1; (0, 0) is no move.
constexpr int signs_index(int h, int v) {
    return ((h > 0) - (h < 0) + 1) * 3 + (v > 0) - (v < 0) + 1;
}
constexpr int no_signs = signs_index(0, 0);

// Drift by flow value: a direction code's offsets, and nothing for a colour marker or any other
// value, so that the drift needs no test of its own.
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
// The signs after a tie-break, by flow value and by the two tie-break bytes' lowest bits: an odd
// byte pushes by +1, an even one by -1, and the cell's drift is added.
struct TieBreakSigns {
    uint8_t signs[256][4] = {};
    constexpr explicit TieBreakSigns(const DriftTable& drift) {
        for (int flow_value = 0; flow_value < 256; ++flow_value)
            for (int h_odd = 0; h_odd < 2; ++h_odd)
                for (int v_odd = 0; v_odd < 2; ++v_odd)
                    signs[flow_value][h_odd * 2 + v_odd] =
                        static_cast<uint8_t>(signs_index((h_odd ? 1 : -1) + drift.dx[flow_value],
                                                         (v_odd ? 1 : -1) + drift.dy[flow_value]));
    }
};
// The direction of a move: the direction whose offsets have the signs of (h, v), by their
// signs_index, then turned by the lowest two bits of the turn byte: 1 turns
// counter-clockwise, 3 clockwise, 0 and 2 keep it. (0, 0) has no direction and is never looked up.
struct TurnedDirections {
    uint8_t table[9][4] = {};
    constexpr TurnedDirections() {
        constexpr int by_signs[9] = {3, 2, 1, 4, 0, 0, 5, 6, 7};
        constexpr int turn_by_low_bits[4] = {0, direction_count - 1, 0, 1};
        for (int signs = 0; signs < 9; ++signs)
            for (int bits = 0; bits < 4; ++bits)
                table[signs][bits] = static_cast<uint8_t>(
                    (by_signs[signs] + turn_by_low_bits[bits]) % direction_count);
    }
};
// The same, as the cell offset to the target of a particle off the border.
struct TurnedInteriorOffsets {
    int table[9][4] = {};
    constexpr explicit TurnedInteriorOffsets(const TurnedDirections& turned_direction) {
        for (int signs = 0; signs < 9; ++signs)
            for (int bits = 0; bits < 4; ++bits)
                table[signs][bits] = interior_offsets[turned_direction.table[signs][bits]];
    }
};
// The step's lookup tables side by side, so that one base address serves all of them.
struct StepTables {
    DriftTable drift;
    TieBreakSigns tie_break{drift};
    TurnedDirections turned_direction;
    TurnedInteriorOffsets turned_interior_offset{turned_direction};
};
constexpr StepTables tables;

constexpr bool is_border(int x, int y) {
    return !is_interior(x, y);
}

// A move into column 0, column 639, row 0 or row 479 (tested in that order) ends on a start
// pixel instead, with that pixel's start colour.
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

// The number of particles on the eight neighbour cells; the particle's own cell does not count.
int crowd_around(const uint16_t* around, const int (&offsets)[direction_count]) {
    int crowd = 0;
    for (int offset : offsets)
        crowd += around[offset];
    return crowd;
}

// Random draws with the cursor kept in a register for the whole step.
struct RandomDraws {
    const RandomTable& bytes;
    // For each cursor position, the lowest bits of the byte there (bit 1) and of the next one
    // (bit 0): a whole tie-break in one read.
    const uint8_t (&pair_bits)[256];
    uint8_t cursor;

    uint8_t next() { return bytes[cursor++]; }
    int next_pair_bits() {
        const int bits = pair_bits[cursor];
        cursor = static_cast<uint8_t>(cursor + 2);
        return bits;
    }
};

void fill_pair_bits(const RandomTable& bytes, uint8_t (&pair_bits)[256]) {
    for (int i = 0; i < 256; ++i)
        pair_bits[i] = static_cast<uint8_t>((bytes[i] & 1) << 1 | (bytes[(i + 1) % 256] & 1));
}

// Push, drift, turn and move of one particle that is not fixed. `flow_value` is its cell's flow
// byte, read once for both the colour pick-up and the drift; `offsets` lead to its neighbours.
// A target is occupied exactly when its count, read before the move, is not 0.
template <bool Wrapping>
ZAFIMU_ALWAYS_INLINE void move_particle(OccupancyGrid& occupancy, Particle& p, intptr_t cell,
                                        uint8_t flow_value, const int (&offsets)[direction_count],
                                        RandomDraws& random) {
    // The push points away from the more crowded side: the left column minus the right column,
    // the upper row minus the lower row. Corner neighbours count in both.
    const uint16_t* around = occupancy + cell;
    const int c0 = around[offsets[0]], c1 = around[offsets[1]], c2 = around[offsets[2]],
              c3 = around[offsets[3]], c4 = around[offsets[4]], c5 = around[offsets[5]],
              c6 = around[offsets[6]], c7 = around[offsets[7]];
    const int rising_diagonal = c1 - c5;  // lower left minus upper right
    const int falling_diagonal = c3 - c7; // upper left minus lower right
    int h = falling_diagonal + rising_diagonal + c2 - c6;
    int v = falling_diagonal - rising_diagonal + c4 - c0;
    int signs; // of the push plus the drift, as a row of the direction table
    if (p.threshold != 0 && crowd_around(around, offsets) < p.threshold) {
        // Too few neighbours to push: only the drift moves the particle, and nothing is drawn.
        signs = signs_index(tables.drift.dx[flow_value], tables.drift.dy[flow_value]);
    } else if ((h | v) == 0) {
        // A balanced or empty neighbourhood: two bytes choose a diagonal push.
        signs = tables.tie_break.signs[flow_value][random.next_pair_bits()];
    } else {
        h += tables.drift.dx[flow_value];
        v += tables.drift.dy[flow_value];
        // Most particles in a packed stream end here: the crowd holds them against the drift.
        if ((h | v) == 0)
            return;
        signs = signs_index(h, v);
    }
    if (signs == no_signs)
        return;
    const int turn_bits = random.next() & 3;
    const intptr_t target =
        cell + (Wrapping ? offsets[tables.turned_direction.table[signs][turn_bits]]
                         : tables.turned_interior_offset.table[signs][turn_bits]);
    if (occupancy[target] != 0)
        return;
    --occupancy[cell];

    const int d = tables.turned_direction.table[signs][turn_bits];
    int x = p.x + direction_dx[d];
    int y = p.y + direction_dy[d];
    if (Wrapping) {
        x = x < 0 ? world_width - 1 : (x == world_width ? 0 : x);
        y = y < 0 ? world_height - 1 : (y == world_height ? 0 : y);
    }
    if (is_border(x, y)) {
        respawn(occupancy, p, x, y);
        return;
    }
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    ++occupancy[target];
}

// Particles standing on a border cell, which only a direct placement can produce.
// Takes the draws by value and returns the new cursor, so that the hot loop keeps its cursor in a
// register.
ZAFIMU_RARE uint8_t move_particle_on_border(OccupancyGrid& occupancy, Particle& p, intptr_t cell,
                                            uint8_t flow_value, RandomDraws random) {
    const WrappedOffsets wrapped(p.x, p.y);
    move_particle<true>(occupancy, p, cell, flow_value, wrapped.offset, random);
    return random.cursor;
}

// ---- the loop ----------------------------------------------------------------------------------

// Whether any registered particle stands on a border cell. Moves never end on one (a border
// target respawns at the centre), so only a particle registered there can stand on one; when none
// does, no particle in this step needs the wrapped neighbourhood.
bool anyone_on_border(const ParticleWorld& world) {
    const uint16_t* first_column = world.occupancy + cell_index(0, 0);
    const uint16_t* last_column = world.occupancy + cell_index(world_width - 1, 0);
    unsigned found = 0;
    for (int y = 0; y < world_height; ++y)
        found |= first_column[y] | last_column[y];
    for (int x = 1; x < world_width - 1; ++x)
        found |=
            world.occupancy[cell_index(x, 0)] | world.occupancy[cell_index(x, world_height - 1)];
    return found != 0;
}

template <class Writer, bool SomeOnBorder>
void step_particles(ParticleWorld& world, const Writer writer) {
    OccupancyGrid& occupancy = world.occupancy;
    const FlowMap& flow = world.flow;
    uint8_t pair_bits[256];
    fill_pair_bits(world.random_bytes, pair_bits);
    RandomDraws random{world.random_bytes, pair_bits, world.random_cursor};

    for (int32_t i = world.count - 1; i >= 0; --i) {
        Particle& p = *world.slots[i];
        if (p.slot != i)
            continue;
        const intptr_t cell = cell_index(p.x, p.y);
        const uint8_t flow_value = flow[cell];
        if (flow_value >= first_marker_value) {
            const RgbColour& colour = marker_palette[entry_for_marker(flow_value)];
            p.red = colour.red;
            p.green = colour.green;
            p.blue = colour.blue;
        }
        if (p.threshold != fixed_threshold) {
            if (!SomeOnBorder || is_interior(p.x, p.y))
                move_particle<false>(occupancy, p, cell, flow_value, interior_offsets, random);
            else
                random.cursor = move_particle_on_border(occupancy, p, cell, flow_value, random);
        }
        writer.plot(p);
    }
    world.random_cursor = random.cursor;
}

template <class Writer>
void step_all(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    if (world.count == 0)
        return;
    const Writer writer(target, format);
    if (anyone_on_border(world))
        step_particles<Writer, true>(world, writer);
    else
        step_particles<Writer, false>(world, writer);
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
