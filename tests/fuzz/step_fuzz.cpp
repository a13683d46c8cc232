// libFuzzer target that holds the program's frame against the plain reference frame: the input
// builds a small world (particles on borders and corners, stacked cells, any threshold, any flow
// value, counts and slots near their limits, the random cursor anywhere) and a target (any depth,
// ordinary or arbitrary masks, a pitch wider than the row, smaller or larger than the world);
// both frames then run a few steps on identical copies and must leave the same bytes and the
// same world after every step.
//
// Whole grids and frames cost more to clear and compare than the steps themselves, so an input
// undoes only the cells it touched and compares those, the particles and the target's bytes; every
// `full_check_every` inputs the whole grids and frames are checked, so that a write anywhere else
// still shows up (reported with the input that was running then).
//
// Sections: input reader | worlds | building from the input | comparing | entry point
#include "core/flow_map.h"
#include "core/frame.h"
#include "core/particle_step.h"
#include "core/particle_world.h"
#include "core/pixel_encoding.h"
#include "core/reference_step.h"
#include "core/world_setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The harness's own loops need no coverage: the fuzzer should learn from the steps.
#if defined(__clang__)
#define ZAFIMU_HARNESS __attribute__((no_sanitize("coverage")))
#else
#define ZAFIMU_HARNESS
#endif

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
constexpr uint32_t max_width = 700;
constexpr uint32_t max_height = 520;
constexpr uint32_t max_padding = 31;
constexpr size_t frame_bytes = (max_width * 4 + max_padding) * max_height;
constexpr uint64_t full_check_every = 64;

[[noreturn]] void fail(const char* what, int step) {
    std::fprintf(stderr, "%s after step %d\n", what, step);
    std::abort();
}

// A world with records of its own; the two sides of the comparison are built alike. The frame
// keeps its bytes from input to input: both sides' frames are equal whenever an input starts.
struct Side {
    std::unique_ptr<ParticleWorld> world = std::make_unique<ParticleWorld>();
    std::unique_ptr<Particle[]> records = std::make_unique<Particle[]>(max_records);
    int records_used = 0;
    Particle stale{}; // what unused slots refer to: its slot never matches
    std::vector<uint8_t> frame = std::vector<uint8_t>(frame_bytes, 0xA5);
};

struct Sides {
    Side program;
    Side reference;
    std::vector<uint8_t> radial = std::vector<uint8_t>(world_cell_count);
    // Cells whose count or flow value the current input may change: where a particle stood or
    // stands, the extra counts and the four respawn pixels.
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
    ZAFIMU_HARNESS void touch_positions(const ParticleWorld& w) {
        for (int32_t i = 0; i < w.count; ++i)
            if (w.slots[i]->slot == i)
                touched_counts.push_back(cell_index(w.slots[i]->x, w.slots[i]->y));
    }

    // Back to an empty world with the radial flow map.
    ZAFIMU_HARNESS void reset() {
        for (Side* side : {&program, &reference}) {
            ParticleWorld& w = *side->world;
            for (int cell : touched_counts)
                w.occupancy[cell] = 0;
            for (int cell : touched_flow)
                w.flow[cell] = radial[static_cast<size_t>(cell)];
            w.count = 0;
            w.random_cursor = 0;
            side->records_used = 0;
        }
        touched_counts.clear();
        touched_flow.clear();
        if (inputs++ % full_check_every == 0)
            check_whole();
    }

    // Both worlds empty, both flow maps radial and both frames equal in every byte.
    ZAFIMU_HARNESS void check_whole() const {
        for (const Side* side : {&program, &reference}) {
            for (uint16_t count : side->world->occupancy)
                if (count != 0)
                    fail("an occupancy count outside the touched cells changed", 0);
            if (std::memcmp(side->world->flow, radial.data(), sizeof(FlowMap)) != 0)
                fail("the flow map changed", 0);
        }
        if (std::memcmp(program.frame.data(), reference.frame.data(), frame_bytes) != 0)
            fail("the frames differ outside the target", 0);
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

// The world's size, or any size up to `max_width` columns and `max_height` rows, each half the
// time.
FrameTarget read_target(InputReader& in, const PixelFormatInfo& format) {
    const uint8_t choice = in.byte();
    uint32_t width = world_width;
    uint32_t height = world_height;
    if ((choice & 1) != 0)
        width = 1 + in.word() % max_width;
    if ((choice & 2) != 0)
        height = 1 + in.word() % max_height;
    const uint32_t padding = (choice >> 2) & max_padding;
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
    int copies;      // stacked on one cell
    bool stale_slot; // the record names another slot than its own
    int flow_value;  // for its cell, or -1 to keep the radial direction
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

ZAFIMU_HARNESS void build(Side& side, const Scene& scene, Sides& record_cells) {
    ParticleWorld& w = *side.world;
    int records_needed = 0;
    for (const Particles& p : scene.particles)
        records_needed += p.copies;
    const int32_t unused =
        scene.unused_slots >= 0 ? scene.unused_slots : particle_table_size - records_needed;
    for (int32_t i = 0; i < unused; ++i)
        w.slots[i] = &side.stale;
    w.count = unused;
    for (const Particles& p : scene.particles) {
        for (int copy = 0; copy < p.copies; ++copy) {
            Particle& record = side.records[side.records_used++];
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
}

// ---- comparing ---------------------------------------------------------------------------------

// What a step changes: the particles, the cursor and the counts where particles were.
ZAFIMU_HARNESS void compare_world(const Sides& s, int step) {
    const ParticleWorld& p = *s.program.world;
    const ParticleWorld& r = *s.reference.world;
    if (p.count != r.count)
        fail("program and reference differ in the count", step);
    if (p.random_cursor != r.random_cursor)
        fail("program and reference differ in the random cursor", step);
    // Both tables refer to the records in the same order, so comparing the records compares the
    // particles.
    if (std::memcmp(s.program.records.get(), s.reference.records.get(),
                    sizeof(Particle) * static_cast<size_t>(s.program.records_used)) != 0)
        fail("program and reference differ in a particle", step);
    for (int cell : s.touched_counts)
        if (p.occupancy[cell] != r.occupancy[cell])
            fail("program and reference differ in an occupancy count", step);
}

ZAFIMU_HARNESS void compare_frames(const Sides& s, const FrameTarget& target, int step) {
    const size_t bytes = static_cast<size_t>(target.pitch) * target.height;
    if (std::memcmp(s.program.frame.data(), s.reference.frame.data(), bytes) != 0)
        fail("program and reference differ in the frame", step);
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
        s.touch_positions(reference);
        compare_world(s, step);
    }
    compare_frames(s, program_target, scene.steps);
    return 0;
}
