// The movement rule as it reads, one particle at a time; the numbers are the rule's lines in
// reference_step.h.
#include "core/reference_step.h"

#include "core/flow_map.h"
#include "core/picture.h"
#include "core/world_setup.h"

#include <cstring>

namespace {

constexpr uint8_t highest_drift_value = 7;

// 9. The direction whose offsets have the signs of (h, v); false when both are 0.
bool direction_of_push(int h, int v, Direction& d) {
    if (h == 0 && v > 0)
        d = 0;
    else if (h < 0 && v > 0)
        d = 1;
    else if (h < 0 && v == 0)
        d = 2;
    else if (h < 0 && v < 0)
        d = 3;
    else if (h == 0 && v < 0)
        d = 4;
    else if (h > 0 && v < 0)
        d = 5;
    else if (h > 0 && v == 0)
        d = 6;
    else if (h > 0 && v > 0)
        d = 7;
    else
        return false;
    return true;
}

// 7. A tie-break byte pushes by +1 when odd and by -1 when even.
int tie_break_push(ParticleWorld& world) {
    return (draw_random_byte(world) & 1) != 0 ? 1 : -1;
}

// 11. A move that ends in column 0, column 639, row 0 or row 479 (tested in that order) puts the
// particle on a start pixel next to the centre, with that pixel's start colour.
void respawn(Particle& p, int x, int y) {
    place_on_start_pixel(p, respawn_pixel(x, y));
}

bool on_border(int x, int y) {
    return x == 0 || x == world_width - 1 || y == 0 || y == world_height - 1;
}

// Lines 4 to 11 for a particle that is not fixed; `flow_value` is its cell's flow.
void move(ParticleWorld& world, Particle& p, uint8_t flow_value) {
    // 4. Neighbourhood, on a torus.
    const int x = p.x;
    const int y = p.y;
    const int xl = x == 0 ? world_width - 1 : x - 1;
    const int xr = x == world_width - 1 ? 0 : x + 1;
    const int yu = y == 0 ? world_height - 1 : y - 1;
    const int yd = y == world_height - 1 ? 0 : y + 1;
    const int neighbour_x[direction_count] = {x, xl, xl, xl, x, xr, xr, xr};
    const int neighbour_y[direction_count] = {yd, yd, y, yu, yu, yu, y, yd};

    int c[direction_count];
    int crowd = 0;
    NeighbourMask occupied = 0;
    for (int d = 0; d < direction_count; ++d) {
        c[d] = world.occupancy[cell_index(neighbour_x[d], neighbour_y[d])];
        crowd += c[d];
        if (c[d] != 0)
            occupied |= neighbour_bit(static_cast<Direction>(d));
    }

    // 5. Push.
    int h = (c[1] + c[2] + c[3]) - (c[5] + c[6] + c[7]);
    int v = (c[3] + c[4] + c[5]) - (c[0] + c[1] + c[7]);
    // 6. Threshold, 7. tie-break.
    if (crowd < p.threshold) {
        h = 0;
        v = 0;
    } else if (h == 0 && v == 0) {
        h = tie_break_push(world);
        v = tie_break_push(world);
    }
    // 8. Drift.
    if (flow_value <= highest_drift_value) {
        h += direction_dx[flow_value];
        v += direction_dy[flow_value];
    }

    // 9. Direction.
    Direction d;
    if (!direction_of_push(h, v, d))
        return;
    // 10. Turn.
    const uint8_t turn = draw_random_byte(world) & 3;
    if (turn == 1)
        d = counter_clockwise(d);
    else if (turn == 3)
        d = clockwise(d);
    // 11. Move, or respawn from the border.
    if ((occupied & neighbour_bit(d)) != 0)
        return;

    --world.occupancy[cell_index(x, y)];
    if (on_border(neighbour_x[d], neighbour_y[d])) {
        respawn(p, neighbour_x[d], neighbour_y[d]);
    } else {
        p.x = static_cast<int16_t>(neighbour_x[d]);
        p.y = static_cast<int16_t>(neighbour_y[d]);
    }
    ++world.occupancy[cell_index(p.x, p.y)];
}

} // namespace

void reference_step_world(ParticleWorld& world, const FrameTarget& target,
                          const PixelFormatInfo& format) {
    const int32_t count = world.count;
    for (int32_t i = count - 1; i >= 0; --i) {
        Particle& p = *world.slots[i];
        // 1. Slot check.
        if (p.slot != i)
            continue;
        // 2. Pick-up.
        const uint8_t flow_value = world.flow[cell_index(p.x, p.y)];
        if (flow_value >= first_marker_value) {
            const RgbColour& colour = marker_palette[entry_for_marker(flow_value)];
            p.red = colour.red;
            p.green = colour.green;
            p.blue = colour.blue;
        }
        // 3. Fixed particles do not move.
        if (p.threshold != fixed_threshold)
            move(world, p, flow_value);
        // 12. Plot.
        plot_particle(target, format, p.x, p.y, p.red, p.green, p.blue);
    }
}

void reference_render_frame(ParticleWorld& world, const FrameTarget& target,
                            const PixelFormatInfo& format) {
    const size_t row_bytes = static_cast<size_t>(target.width) * format.bytes_per_pixel;
    for (uint32_t y = 0; y < target.height; ++y)
        std::memset(target.pixels + static_cast<intptr_t>(y) * target.pitch, 0, row_bytes);
    reference_step_world(world, target, format);
}
