// Records which cache lines each steady-state frame touches, from where every particle stands
// before and after the real step, and touches them again at the floor.
//
// Why the record is complete: the rule touches memory only through the particle it visits, and a
// particle moves only during its own visit, so where it stands before the frame is where its visit
// reads, and where it stands after is where it moved to and is plotted. From those two positions
// the rule's own lines give every access of the visit:
//   slot table entry and particle record   read (the slot check); written when the particle takes
//                                           a marker colour or moves
//   flow byte of its cell                  read (pick-up and drift)
//   marker palette entry                   read when it stands on a marker
//   occupancy of its eight neighbours      read, unless it is fixed (push and target)
//   occupancy of its cell and new cell     written when it moves (new cell: target or respawn
//   pixel) its pixel                              written (plot), at every depth
// and once per frame the particle count, the random table and its cursor.
#include "bench/frame_lines.h"

#include "core/frame.h"
#include "core/picture.h"

#include <cstring>

namespace {

constexpr uintptr_t cache_line_bytes = 64;

uintptr_t line_of(const void* address) {
    return reinterpret_cast<uintptr_t>(address) / cache_line_bytes;
}

uint32_t packed_position(const Particle& p) {
    return static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16;
}

constexpr size_t words_for(size_t bits) {
    return (bits + 63) / 64;
}

} // namespace

FrameLines::LineRegion::LineRegion(const void* start, size_t bytes, size_t bit_offset)
    : begin(static_cast<const uint8_t*>(start)), end(begin + bytes), first_line(line_of(begin)),
      line_count(line_of(end - 1) - first_line + 1), first_bit(bit_offset) {}

FrameLines::FrameLines(const OwnWorld& start, size_t frames) {
    own_.copy_from(start);
    for (const Depth& d : depths)
        pixels_.emplace_back(d.bits, d.red, d.green, d.blue);

    size_t bits = 0;
    for (const auto& [begin, bytes] :
         {std::pair<const void*, size_t>{own_.world.get(), sizeof(ParticleWorld)},
          {own_.pools.get(), sizeof(ParticlePools)},
          {marker_palette.data(), sizeof(MarkerPalette)}}) {
        world_regions_.emplace_back(begin, bytes, bits);
        bits += world_regions_.back().line_count;
    }
    world_words_ = words_for(bits);
    for (const BenchFrame& f : pixels_) {
        pixel_regions_.emplace_back(f.pixels.data(), f.pixels.size(), 0);
        pixel_words_ = std::max(pixel_words_, words_for(pixel_regions_.back().line_count));
    }

    frames_ = frames;
    read_only_.assign(frames_ * world_words_, 0);
    written_.assign(frames_ * world_words_, 0);
    pixels_written_.assign(pixels_.size(), LineBits(frames_ * pixel_words_, 0));

    ParticleWorld& world = *own_.world;
    std::vector<uint32_t> start_positions(static_cast<size_t>(world.count));
    for (size_t frame = 0; frame < frames_; ++frame) {
        for (int32_t i = 0; i < world.count; ++i)
            start_positions[static_cast<size_t>(i)] = packed_position(*world.slots[i]);
        render_frame_into(world, pixels_.back().target, pixels_.back().format);
        record_frame(frame, start_positions);
    }
    // A line that is written is touched by its store; only the others are loaded.
    for (size_t w = 0; w < read_only_.size(); ++w)
        read_only_[w] &= ~written_[w];
}

// Sets the bits of the lines that hold [address, address + bytes) in one frame's bitmap of
// `words` 64-bit words.
void FrameLines::mark(LineBits& bits, size_t words, size_t frame, const LineRegion& region,
                      const void* address, size_t bytes) {
    const auto* at = static_cast<const uint8_t*>(address);
    for (uintptr_t line = line_of(at); line <= line_of(at + bytes - 1); ++line) {
        const size_t bit = region.first_bit + (line - region.first_line);
        bits[frame * words + bit / 64] |= uint64_t{1} << (bit % 64);
    }
}

void FrameLines::record_frame(size_t frame, const std::vector<uint32_t>& start_positions) {
    ParticleWorld& world = *own_.world;
    const LineRegion& world_region = world_regions_[0];
    const LineRegion& pool_region = world_regions_[1];
    const LineRegion& palette_region = world_regions_[2];
    auto read = [&](const LineRegion& region, const void* address, size_t bytes) {
        mark(read_only_, world_words_, frame, region, address, bytes);
    };
    auto write = [&](const LineRegion& region, const void* address, size_t bytes) {
        mark(written_, world_words_, frame, region, address, bytes);
    };

    read(world_region, &world.count, sizeof world.count);
    read(world_region, world.random_bytes, sizeof world.random_bytes);
    write(world_region, &world.random_cursor, sizeof world.random_cursor);
    for (int32_t i = 0; i < world.count; ++i) {
        read(world_region, &world.slots[i], sizeof world.slots[i]);
        Particle& p = *world.slots[i];
        read(pool_region, &p, sizeof p);
        if (p.slot != i)
            continue;
        const uint32_t start = start_positions[static_cast<size_t>(i)];
        const int x = static_cast<int16_t>(start & 0xFFFF);
        const int y = static_cast<int16_t>(start >> 16);
        const int cell = cell_index(x, y);
        const uint8_t flow_value = world.flow[cell];
        read(world_region, &world.flow[cell], 1);
        if (flow_value >= first_marker_value) {
            read(palette_region, &marker_palette[entry_for_marker(flow_value)], sizeof(RgbColour));
            write(pool_region, &p, sizeof p);
        }
        if (p.threshold != fixed_threshold) {
            const int left = x == 0 ? world_width - 1 : x - 1;
            const int right = x == world_width - 1 ? 0 : x + 1;
            const int up = y == 0 ? world_height - 1 : y - 1;
            const int down = y == world_height - 1 ? 0 : y + 1;
            for (int column : {left, x, right})
                for (int row : {up, y, down})
                    if (column != x || row != y)
                        read(world_region, &world.occupancy[cell_index(column, row)], 2);
            if (packed_position(p) != start) {
                write(world_region, &world.occupancy[cell], 2);
                write(world_region, &world.occupancy[cell_index(p.x, p.y)], 2);
                write(pool_region, &p, sizeof p);
            }
        }
        for (size_t depth = 0; depth < pixels_.size(); ++depth) {
            const FrameTarget& target = pixels_[depth].target;
            const uint32_t bytes = pixels_[depth].format.bytes_per_pixel;
            mark(pixels_written_[depth], pixel_words_, frame, pixel_regions_[depth],
                 target.pixels + p.y * target.pitch + p.x * static_cast<int32_t>(bytes), bytes);
        }
    }
}

size_t FrameLines::line_count(size_t frame, size_t depth) const {
    size_t lines = 0;
    for (size_t w = 0; w < world_words_; ++w)
        lines += static_cast<size_t>(__builtin_popcountll(read_only_[frame * world_words_ + w] |
                                                          written_[frame * world_words_ + w]));
    for (size_t w = 0; w < pixel_words_; ++w)
        lines += static_cast<size_t>(
            __builtin_popcountll(pixels_written_[depth][frame * pixel_words_ + w]));
    return lines;
}

// Calls `touch_line` with the first byte of the region in each line whose bit is set.
template <class TouchLine>
void FrameLines::for_each_line(const uint64_t* words, const LineRegion& region,
                               TouchLine touch_line) {
    const size_t first_word = region.first_bit / 64;
    const size_t last_word = (region.first_bit + region.line_count - 1) / 64;
    for (size_t w = first_word; w <= last_word; ++w) {
        uint64_t bits = words[w];
        while (bits != 0) {
            const size_t bit = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (bit < region.first_bit || bit >= region.first_bit + region.line_count)
                continue;
            const uintptr_t line = region.first_line + (bit - region.first_bit);
            const auto* address = reinterpret_cast<const uint8_t*>(line * cache_line_bytes);
            touch_line(address < region.begin ? region.begin : address);
        }
    }
}

uint64_t FrameLines::touch(size_t frame, size_t depth) {
    BenchFrame& pixels = pixels_[depth];
    std::memset(pixels.pixels.data(), 0, pixels.pixels.size());
    uint64_t sum = 0;
    const auto tag = static_cast<uint8_t>(frame);
    for (const LineRegion& region : world_regions_) {
        for_each_line(&read_only_[frame * world_words_], region,
                      [&](const uint8_t* address) { sum += *address; });
        for_each_line(&written_[frame * world_words_], region,
                      [&](const uint8_t* address) { *const_cast<uint8_t*>(address) = tag; });
    }
    for_each_line(&pixels_written_[depth][frame * pixel_words_], pixel_regions_[depth],
                  [&](const uint8_t* address) { *const_cast<uint8_t*>(address) = tag; });
    return sum;
}
