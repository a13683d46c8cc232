// libFuzzer target that holds the program's frame against the plain reference frame: the input
// builds a small world (particles on borders and corners, stacked cells, any threshold, any flow
// value, counts and slots near their limits, the random cursor anywhere) and a target (any depth,
// ordinary or arbitrary masks, a pitch wider than the row, smaller or larger than the world);
// both frames then run a few steps on identical copies and must leave the same bytes and the
// same world after every step.
//
// Sections: input reader | worlds | building from the input | comparing | entry point
#include "core/flow_map.h"
#include "core/frame.h"
#include "core/particle_step.h"
#include "core/particle_world.h"
#include "core/pixel_encoding.h"
#include "core/world_setup.h"
#include "tests/core/reference_step.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- input reader ------------------------------------------------------------------------------

// Hands out the input's bytes in order, then zeros.
class InputReader {
  public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t dword() { return static_cast<uint32_t>(word()) | static_cast<uint32_t>(word()) << 16; }
    bool empty() const { return at_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// ---- worlds ------------------------------------------------------------------------------------

constexpr int max_records = 65536;
constexpr int max_steps = 4;
constexpr int max_particles = 512; // besides the unused slots; big counts come from extra counts

// A world with records of its own; the two sides of the comparison are built alike.
struct Side {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<Particle[]> records = std::make_unique<Particle[]>(max_records);
    Particle stale{}; // what unregistered slots refer to: its slot never matches
    std::vector<uint8_t> frame;
};

struct Sides {
    Side program;
    Side reference;
    std::vector<uint8_t> radial = std::vector<uint8_t>(world_cell_count);
    // Cells whose count or flow value the last input may have changed; a step changes counts only
    // where a particle stood or stands and on the four respawn pixels.
    std::vector<int> touched_counts;
    std::vector<int> touched_flow;
    uint64_t inputs = 0;

    Sides() {
        build_flow_map(*program.world);
        build_flow_map(*reference.world);
        std::memcpy(radial.data(), program.world->flow, sizeof(FlowMap));
        program.stale.slot = -1;
        reference.stale.slot = -1;
    }

    // Where the particles that a step visits stand now.
    void touch_positions(const ParticleWorld& w) {
        for (int32_t i = 0; i < w.count; ++i)
            if (w.slots[i]->slot == i)
                touched_counts.push_back(cell_index(w.slots[i]->x, w.slots[i]->y));
    }

    // Back to an empty world with the radial flow map, undoing only what the last input touched,
    // since clearing whole grids would cost more than the steps themselves. Now and then the whole
    // grids are checked, so that a cell missed here shows up.
    void reset() {
        for (Side* side : {&program, &reference}) {
            ParticleWorld& w = *side->world;
            for (int cell : touched_counts)
                w.occupancy[cell] = 0;
            for (int cell : touched_flow)
                w.flow[cell] = radial[static_cast<size_t>(cell)];
            w.count = 0;
            w.random_cursor = 0;
            if (inputs % 4096 == 0) {
                for (uint16_t count : w.occupancy)
                    if (count != 0)
                        left_over("an occupancy count");
                if (std::memcmp(w.flow, radial.data(), sizeof w.flow) != 0)
                    left_over("the flow map");
            }
        }
        touched_counts.clear();
        touched_flow.clear();
        ++inputs;
    }

    [[noreturn]] static void left_over(const char* what) {
        std::fprintf(stderr, "%s was left over from the previous input\n", what);
        std::abort();
    }
};

Sides& sides() {
    static Sides* s = new Sides;
    return *s;
}

// ---- building from the input -------------------------------------------------------------------

struct FormatChoice {
    uint32_t bits, red, green, blue;
};
const FormatChoice listed_formats[] = {
    {8, 0, 0, 0},
    {16, 0xF800, 0x07E0, 0x001F},
    {16, 0x7C00, 0x03E0, 0x001F},
    {24, 0xFF0000, 0x00FF00, 0x0000FF},
    {24, 0x0000FF, 0x00FF00, 0xFF0000},
    {32, 0xFF0000, 0x00FF00, 0x0000FF},
    {32, 0x0000FF, 0x00FF00, 0xFF0000},
    {32, 0x3FF00000, 0x000FFC00, 0x000003FF},
};

PixelFormatInfo read_format(InputReader& in) {
    const uint8_t choice = in.byte();
    PixelFormatInfo format;
    if ((choice & 0x80) == 0) {
        const FormatChoice& f = listed_formats[choice % std::size(listed_formats)];
        derive_pixel_format(format, f.bits, f.red, f.green, f.blue);
    } else {
        // Any masks, overlapping or empty ones included, at any of the four depths.
        const uint32_t bits = 8u * (1u + (choice & 3u));
        const uint32_t red = in.dword();
        const uint32_t green = in.dword();
        const uint32_t blue = in.dword();
        derive_pixel_format(format, bits, red, green, blue);
    }
    return format;
}

// Mostly the world's size; otherwise any size from 1 to 700 columns and 1 to 520 rows.
FrameTarget read_target(InputReader& in, const PixelFormatInfo& format) {
    const uint8_t choice = in.byte();
    uint32_t width = world_width;
    uint32_t height = world_height;
    if ((choice & 1) != 0)
        width = 1 + in.word() % 700u;
    if ((choice & 2) != 0)
        height = 1 + in.word() % 520u;
    const uint32_t padding = (choice >> 2) & 31u;
    FrameTarget target;
    target.width = width;
    target.height = height;
    target.pitch = static_cast<int32_t>(width * format.bytes_per_pixel + padding);
    return target;
}

// Positions that reach the border and corner paths far more often than uniform ones.
void read_position(InputReader& in, int16_t previous_x, int16_t previous_y, int16_t& x,
                   int16_t& y) {
    const uint8_t mode = in.byte();
    switch (mode & 3) {
    case 0: // anywhere, through add_particle's wrap
        x = static_cast<int16_t>(in.word());
        y = static_cast<int16_t>(in.word());
        break;
    case 1: { // within three cells of a corner, wrapping round it
        const int corner_x = (mode & 4) != 0 ? world_width : 0;
        const int corner_y = (mode & 8) != 0 ? world_height : 0;
        x = static_cast<int16_t>(corner_x + (in.byte() % 7) - 3);
        y = static_cast<int16_t>(corner_y + (in.byte() % 7) - 3);
        break;
    }
    case 2: // next to, or on, the previous particle
        x = static_cast<int16_t>(previous_x + (mode >> 2) % 3 - 1);
        y = static_cast<int16_t>(previous_y + (mode >> 4) % 3 - 1);
        break;
    default: // around the centre, where the respawn pixels are
        x = static_cast<int16_t>(centre_x - 4 + in.byte() % 9);
        y = static_cast<int16_t>(centre_y - 4 + in.byte() % 9);
        break;
    }
}

uint8_t read_threshold(InputReader& in) {
    const uint8_t choice = in.byte();
    switch (choice & 3) {
    case 0:
    case 1:
        return 0;
    case 2:
        return fixed_threshold;
    default:
        return in.byte();
    }
}

struct Particles {
    int16_t x, y;
    uint8_t red, green, blue, threshold;
    int copies;       // stacked on one cell
    bool stale_slot;  // the record names another slot than its own
    int flow_value;   // for its cell, or -1 to keep the radial direction
};

struct Scene {
    PixelFormatInfo format;
    FrameTarget target;
    int steps;
    uint8_t cursor;
    int32_t unused_slots; // slots before the particles that refer to no record of theirs
    std::vector<Particles> particles;
    struct Count {
        int16_t x, y;
        uint16_t count;
    };
    std::vector<Count> extra_counts; // counts without particles, up to the 16-bit limit
};

Scene read_scene(InputReader& in) {
    Scene scene;
    scene.format = read_format(in);
    scene.target = read_target(in, scene.format);
    const uint8_t header = in.byte();
    scene.steps = 1 + header % max_steps;
    scene.cursor = in.byte();
    // Unused slots cost a visit each; the whole table is rare so that inputs stay fast.
    scene.unused_slots = 0;
    if ((header & 0x0C) == 0x08)
        scene.unused_slots = in.byte();
    else if ((header & 0x0C) == 0x0C && in.byte() == 0xFF)
        scene.unused_slots = -1; // the table filled to its last slot

    const int extra_count_cells = (header >> 4) & 3;
    for (int i = 0; i < extra_count_cells; ++i) {
        Scene::Count c;
        read_position(in, 0, 0, c.x, c.y);
        const uint8_t size = in.byte();
        c.count = (size & 1) != 0 ? static_cast<uint16_t>(65535 - (size >> 1)) : size;
        scene.extra_counts.push_back(c);
    }
    int16_t x = centre_x;
    int16_t y = centre_y;
    int records = 0;
    while (!in.empty() && records < max_particles) {
        Particles p;
        read_position(in, x, y, p.x, p.y);
        x = wrap_x(p.x);
        y = wrap_y(p.y);
        p.threshold = read_threshold(in);
        const uint8_t flags = in.byte();
        p.red = in.byte();
        p.green = in.byte();
        p.blue = in.byte();
        p.stale_slot = (flags & 0x0F) == 0x0F;
        p.copies = (flags & 0x70) == 0x70 ? 1 + in.byte() % 16 : 1;
        p.flow_value = (flags & 0x80) != 0 ? in.byte() : -1;
        records += p.copies;
        scene.particles.push_back(p);
    }
    return scene;
}

void build(Side& side, const Scene& scene, Sides& record_cells) {
    ParticleWorld& w = *side.world;
    int records_needed = 0;
    for (const Particles& p : scene.particles)
        records_needed += p.copies;
    const int32_t unused =
        scene.unused_slots >= 0 ? scene.unused_slots : particle_table_size - records_needed;
    for (int32_t i = 0; i < unused; ++i)
        w.slots[i] = &side.stale;
    w.count = unused;
    int next = 0;
    for (const Particles& p : scene.particles) {
        for (int copy = 0; copy < p.copies; ++copy) {
            Particle& record = side.records[next++];
            add_particle(w, record, p.x, p.y, p.red, p.green, p.blue, p.threshold);
            record_cells.touched_counts.push_back(cell_index(record.x, record.y));
            if (p.stale_slot)
                record.slot = w.count; // a slot that is not its own
        }
        if (p.flow_value >= 0) {
            const int cell = cell_index(wrap_x(p.x), wrap_y(p.y));
            w.flow[cell] = static_cast<uint8_t>(p.flow_value);
            record_cells.touched_flow.push_back(cell);
        }
    }
    for (const Scene::Count& c : scene.extra_counts) {
        const int cell = cell_index(wrap_x(c.x), wrap_y(c.y));
        w.occupancy[cell] = static_cast<uint16_t>(w.occupancy[cell] + c.count);
        record_cells.touched_counts.push_back(cell);
    }
    w.random_cursor = scene.cursor;

    side.frame.assign(static_cast<size_t>(scene.target.pitch) * scene.target.height, 0xA5);
}

// ---- comparing ---------------------------------------------------------------------------------

[[noreturn]] void differ(const char* what, int step) {
    std::fprintf(stderr, "program and reference differ in %s after step %d\n", what, step);
    std::abort();
}

// What a step changes: the particles and the cursor.
void compare_particles(const ParticleWorld& p, const ParticleWorld& r, int step) {
    if (p.count != r.count)
        differ("the count", step);
    if (p.random_cursor != r.random_cursor)
        differ("the random cursor", step);
    for (int32_t i = 0; i < p.count; ++i) {
        const Particle& a = *p.slots[i];
        const Particle& b = *r.slots[i];
        if (a.slot != b.slot || a.x != b.x || a.y != b.y || a.red != b.red ||
            a.green != b.green || a.blue != b.blue || a.threshold != b.threshold)
            differ("a particle", step);
    }
}

// Everything else, once after the last step: the frames and both grids whole.
void compare_all(const Side& a, const Side& b, int step) {
    if (std::memcmp(a.frame.data(), b.frame.data(), a.frame.size()) != 0)
        differ("the frame", step);
    if (std::memcmp(a.world->occupancy, b.world->occupancy, sizeof(OccupancyGrid)) != 0)
        differ("the occupancy grid", step);
    if (std::memcmp(a.world->flow, b.world->flow, sizeof(FlowMap)) != 0)
        differ("the flow map", step);
}

} // namespace

// ---- entry point -------------------------------------------------------------------------------

// The first step clears the frames and draws; later ones draw over them, so that the frames
// compared at the end hold every step's plots.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const Scene scene = read_scene(in);
    Sides& s = sides();
    s.reset();
    build(s.program, scene, s);
    build(s.reference, scene, s);
    for (const StartPixel& start : start_pixels)
        s.touched_counts.push_back(cell_index(start.x, start.y));

    FrameTarget program_target = scene.target;
    FrameTarget reference_target = scene.target;
    program_target.pixels = s.program.frame.data();
    reference_target.pixels = s.reference.frame.data();
    ParticleWorld& program = *s.program.world;
    ParticleWorld& reference = *s.reference.world;
    for (int step = 1; step <= scene.steps; ++step) {
        if (step == 1) {
            render_frame_into(program, program_target, scene.format);
            reference_render_frame(reference, reference_target, scene.format);
        } else {
            step_world(program, program_target, scene.format);
            reference_step_world(reference, reference_target, scene.format);
        }
        compare_particles(program, reference, step);
        s.touch_positions(reference);
    }
    compare_all(s.program, s.reference, scene.steps);
    return 0;
}
