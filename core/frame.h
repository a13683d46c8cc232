// One frame of the animation into memory, shared by every front end that owns its frame buffer.
#pragma once

#include "core/particle_world.h"
#include "core/pixel_encoding.h"

#include <cstdint>
#include <vector>

// Clears the target's width x height pixels to 0 (black in every format), then steps the world
// into it. Bytes between the end of a row and the next row's start are left alone.
void render_frame_into(ParticleWorld& world, const FrameTarget& target,
                       const PixelFormatInfo& format);

// A world-sized frame in memory that a front end owns, drawn frame after frame. It remembers the
// pixels each drawing lit, so that the next drawing clears only those instead of the whole frame,
// and so that a ShownFrame (core/shown_frame.h) rewrites only the squares that changed.
//
// A lit pixel is one under a particle that is not black: every other pixel of a drawing is 0, as
// the walls are black. Between drawings the memory must not change (the front end may read it,
// and a display server may copy it).
class SteppedFrame {
  public:
    // A frame in memory of its own, in `format`, rows packed at 640 x bytes per pixel.
    explicit SteppedFrame(const PixelFormatInfo& format);

    // A frame in the caller's memory, which must hold the world's 640 x 480 pixels at
    // `memory.pitch` and outlive this object. Its contents count as unknown: the first drawing
    // clears it whole.
    SteppedFrame(const FrameTarget& memory, const PixelFormatInfo& format);

    SteppedFrame(const SteppedFrame&) = delete;
    SteppedFrame& operator=(const SteppedFrame&) = delete;

    // The next drawing: clears what the last one lit (everything, the first time), then steps the
    // world into the memory. Afterwards the memory holds exactly what render_frame_into would.
    void draw(ParticleWorld& world);

    // The next drawing without a step, for a second frame that shows the same animation in
    // another format: clears as draw() does, then plots the world's particles as the last step
    // left them, in the step's order (last slot down, so the particle plotted last on a pixel
    // wins). Afterwards the memory holds exactly what that step drew into a frame of this format.
    void draw_without_step(const ParticleWorld& world);

    const FrameTarget& target() const { return target_; }
    const PixelFormatInfo& format() const { return format_; }

    // Drawings made so far; 0 before the first.
    uint64_t drawings() const { return drawings_; }

    // The pixels the last drawing lit, each once, as y * 640 + x.
    const std::vector<uint32_t>& lit() const { return lit_[current_]; }

    // The pixels the drawing before it lit; only meaningful when drawings() is 2 or more, and
    // cleared_whole() is false.
    const std::vector<uint32_t>& lit_before() const { return lit_[current_ ^ 1]; }

    // True when the last drawing cleared the whole frame (the first one): then lit_before() does
    // not cover every pixel that changed.
    bool cleared_whole() const { return cleared_whole_; }

  private:
    void clear();
    void clear_whole();
    void clear_lit();
    void note_lit(const ParticleWorld& world);

    std::vector<uint8_t> own_memory_;
    FrameTarget target_;
    PixelFormatInfo format_;
    uint64_t drawings_ = 0;
    bool cleared_whole_ = true;
    std::vector<uint32_t> lit_[2];
    int current_ = 0;
    // One bit per pixel, set while note_lit() lists it, so that a pixel under several particles
    // is listed once.
    std::vector<uint64_t> listed_;
};
