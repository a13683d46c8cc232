// The memory floor of a frame: the distinct cache lines that each frame reads or writes, recorded
// once from the real step, and a replay that touches each of them once after the clear. No way of
// computing the rule can touch fewer bytes.
#pragma once

#include "bench/steady_world.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FrameLines {
  public:
    // Steps a copy of `start` through `frames` frames and records the lines that the rule reads
    // or writes in each, at every depth of `depths`. A thousand frames take a few seconds.
    FrameLines(const OwnWorld& start, size_t frames);

    // Frames recorded.
    size_t frame_count() const { return frames_; }

    // Lines that recorded frame `frame` (0 is the first after `start`) touches at depth `depth`.
    size_t line_count(size_t frame, size_t depth) const;

    // One frame at the floor: clears the depth's frame memory as render_frame_into does, then
    // stores one byte in every line the frame writes and loads one from every line it only reads,
    // in address order. Returns the sum of the loaded bytes, so that the loads are kept.
    uint64_t touch(size_t frame, size_t depth);

  private:
    // A block of memory as the cache lines that hold it, and where they start in a bitmap.
    struct LineRegion {
        const uint8_t* begin;
        const uint8_t* end;
        uintptr_t first_line;
        size_t line_count;
        size_t first_bit;

        LineRegion(const void* start, size_t bytes, size_t bit_offset);
    };
    // One bit per line, frame after frame.
    using LineBits = std::vector<uint64_t>;

    void record_frame(size_t frame, const std::vector<uint32_t>& start_positions);
    static void mark(LineBits& bits, size_t words, size_t frame, const LineRegion& region,
                     const void* address, size_t bytes);
    template <class TouchLine>
    static void for_each_line(const uint64_t* words, const LineRegion& region,
                              TouchLine touch_line);

    OwnWorld own_;
    std::vector<BenchFrame> pixels_;
    std::vector<LineRegion> world_regions_; // world, pools, marker palette: one bitmap
    std::vector<LineRegion> pixel_regions_; // one bitmap per depth
    size_t world_words_ = 0;                // 64-bit words per frame of the world bitmaps
    size_t pixel_words_ = 0;                // per frame and depth of the pixel bitmaps
    size_t frames_ = 0;
    LineBits read_only_; // lines of world, pools and palette read but not written
    LineBits written_;   // lines of world, pools and palette written
    std::vector<LineBits> pixels_written_;
};
