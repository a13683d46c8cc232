// The per-frame movement rule: every particle, from the last slot down, picks up a marker colour,
// is pushed away from crowded neighbours, drifts along the flow map, turns at random, moves into
// an empty neighbour cell or respawns at the centre, and is plotted.
//
// Sections: pixel writer | neighbourhood | one particle | the loop
#include "world/particle_step.h"

#include "world/flow_map.h"
#include "world/picture.h"
#include "world/world_setup.h"

namespace {

// ---- pixel writer ------------------------------------------------------------------------------

// Plots with the format resolved once per frame into per-channel tables, so that a pixel costs
// three loads and two ORs; the store width is fixed at compile time.
template <uint32_t BytesPerPixel> class PixelWriter {
  public:
    PixelWriter(const FrameTarget& target, const PixelFormatInfo& format) : target_(target) {
        for (uint32_t value = 0; value < 256; ++value) {
            auto v = static_cast<uint8_t>(value);
            red_bits_[value] = encode_pixel(format, v, 0, 0) & format.red_mask;
            green_bits_[value] = encode_pixel(format, 0, v, 0) & format.green_mask;
            blue_bits_[value] = encode_pixel(format, 0, 0, v) & format.blue_mask;
        }
    }

    void plot(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) const {
        if (static_cast<uint32_t>(x) >= target_.width || static_cast<uint32_t>(y) >= target_.height)
            return;
        uint8_t* address = target_.pixels + static_cast<intptr_t>(y) * target_.pitch +
                           static_cast<intptr_t>(x) * BytesPerPixel;
        store_pixel(address, BytesPerPixel, red_bits_[red] | green_bits_[green] | blue_bits_[blue]);
    }

  private:
    const FrameTarget& target_;
    uint32_t red_bits_[256];
    uint32_t green_bits_[256];
    uint32_t blue_bits_[256];
};

// Bytes per pixel other than 1 to 4 write nothing.
class NullWriter {
  public:
    NullWriter(const FrameTarget&, const PixelFormatInfo&) {}
    void plot(int32_t, int32_t, uint8_t, uint8_t, uint8_t) const {}
};

// ---- neighbourhood -----------------------------------------------------------------------------

// Cell offsets to the eight neighbours in direction order. The world is a torus for the
// neighbourhood, so a border cell's neighbours lie on the opposite border.
struct Neighbourhood {
    int offset[direction_count];

    Neighbourhood(int x, int y) {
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

// sign(h) + 1 and sign(v) + 1 give the direction whose offsets have those signs.
constexpr int no_direction = -1;
constexpr int direction_by_signs[3][3] = {
    {3, 2, 1},            // h negative: v negative, zero, positive
    {4, no_direction, 0}, // h zero
    {5, 6, 7},            // h positive
};

constexpr int sign_index(int value) { return (value > 0) - (value < 0) + 1; }

// A move into column 0, column 639, row 0 or row 479 (tested in that order) ends on a start
// pixel instead, with that pixel's start colour.
const StartPixel* respawn_pixel_for(int x, int y) {
    if (x == 0)
        return &start_pixels[3];
    if (x == world_width - 1)
        return &start_pixels[2];
    if (y == 0)
        return &start_pixels[1];
    if (y == world_height - 1)
        return &start_pixels[0];
    return nullptr;
}

// ---- one particle ------------------------------------------------------------------------------

// Push, drift, turn and move of one particle that is not fixed; `flow_value` is its cell's flow
// byte, read once for both the colour pick-up and the drift.
void move_particle(ParticleWorld& world, Particle& p, int cell, uint8_t flow_value) {
    const Neighbourhood around(p.x, p.y);
    const uint16_t* occupancy = world.occupancy + cell;
    int c[direction_count];
    for (int d = 0; d < direction_count; ++d)
        c[d] = occupancy[around.offset[d]];

    int h = (c[1] + c[2] + c[3]) - (c[5] + c[6] + c[7]);
    int v = (c[3] + c[4] + c[5]) - (c[0] + c[1] + c[7]);
    const int crowd = c[0] + c[1] + c[2] + c[3] + c[4] + c[5] + c[6] + c[7];
    if (crowd < p.threshold) {
        h = 0;
        v = 0;
    } else if (h == 0 && v == 0) {
        h = (draw_random_byte(world) & 1) ? 1 : -1;
        v = (draw_random_byte(world) & 1) ? 1 : -1;
    }
    if (flow_value < direction_count) {
        h += direction_dx[flow_value];
        v += direction_dy[flow_value];
    }

    int d = direction_by_signs[sign_index(h)][sign_index(v)];
    if (d == no_direction)
        return;
    switch (draw_random_byte(world) & 3) {
    case 1:
        d = counter_clockwise(static_cast<Direction>(d));
        break;
    case 3:
        d = clockwise(static_cast<Direction>(d));
        break;
    default:
        break;
    }

    // The target counts as occupied by the counts read above; nothing has changed them since.
    if (c[d] != 0)
        return;
    --world.occupancy[cell];

    int x = p.x + direction_dx[d];
    int y = p.y + direction_dy[d];
    x = x < 0 ? world_width - 1 : (x == world_width ? 0 : x);
    y = y < 0 ? world_height - 1 : (y == world_height ? 0 : y);
    if (const StartPixel* respawn = respawn_pixel_for(x, y)) {
        p.x = respawn->x;
        p.y = respawn->y;
        p.red = respawn->colour.red;
        p.green = respawn->colour.green;
        p.blue = respawn->colour.blue;
    } else {
        p.x = static_cast<int16_t>(x);
        p.y = static_cast<int16_t>(y);
    }
    ++world.occupancy[cell_index(p.x, p.y)];
}

// ---- the loop ----------------------------------------------------------------------------------

template <class Writer>
void step_all(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    const int32_t count = world.count;
    if (count == 0)
        return;
    const Writer writer(target, format);
    for (int32_t i = count - 1; i >= 0; --i) {
        Particle& p = *world.slots[i];
        if (p.slot != i)
            continue;
        const int cell = cell_index(p.x, p.y);
        const uint8_t flow_value = world.flow[cell];
        if (flow_value >= first_marker_value) {
            const RgbColour& colour = marker_palette[entry_for_marker(flow_value)];
            p.red = colour.red;
            p.green = colour.green;
            p.blue = colour.blue;
        }
        if (p.threshold != fixed_threshold)
            move_particle(world, p, cell, flow_value);
        writer.plot(p.x, p.y, p.red, p.green, p.blue);
    }
}

} // namespace

void step_world(ParticleWorld& world, const FrameTarget& target, const PixelFormatInfo& format) {
    switch (format.bytes_per_pixel) {
    case 1:
        step_all<PixelWriter<1>>(world, target, format);
        break;
    case 2:
        step_all<PixelWriter<2>>(world, target, format);
        break;
    case 3:
        step_all<PixelWriter<3>>(world, target, format);
        break;
    case 4:
        step_all<PixelWriter<4>>(world, target, format);
        break;
    default:
        step_all<NullWriter>(world, target, format);
        break;
    }
}
