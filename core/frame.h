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

// A world-sized frame in memory that a front end owns, drawn frame after frame and counted, so
// that a ShownFrame (core/shown_frame.h) can tell a new drawing from one it has shown. Between
// drawings the memory must not change (the front end may read it, and a display server may copy
// it).
class SteppedFrame {
  public:
    // A frame in memory of its own, in `format`, rows packed at 640 x bytes per pixel.
    explicit SteppedFrame(const PixelFormatInfo& format);

    // A frame in the caller's memory, which must hold the world's 640 x 480 pixels at
    // `memory.pitch` and outlive this object.
    SteppedFrame(const FrameTarget& memory, const PixelFormatInfo& format);

    SteppedFrame(const SteppedFrame&) = delete;
    SteppedFrame& operator=(const SteppedFrame&) = delete;

    // The next drawing: render_frame_into the memory.
    void draw(ParticleWorld& world);

    // The next drawing without a step, for a second frame that shows the same animation in
    // another format: clears the memory, then plots the world's particles as the last step left
    // them, in the step's order (last slot down, so the particle plotted last on a pixel wins).
    // Afterwards the memory holds exactly what that step drew into a frame of this format.
    void draw_without_step(const ParticleWorld& world);

    const FrameTarget& target() const { return target_; }
    const PixelFormatInfo& format() const { return format_; }

    // Drawings made so far; 0 before the first.
    uint64_t drawings() const { return drawings_; }

  private:
    std::vector<uint8_t> own_memory_;
    FrameTarget target_;
    PixelFormatInfo format_;
    uint64_t drawings_ = 0;
};
