// The renderer's frames, one per step: the frame at the outputs' depth and, for a GIF beside
// outputs at another depth, the same frame at the GIF's 8 bits per pixel. With --scale each is
// enlarged through the core's ShownFrame, which rewrites only the squares that changed.
#pragma once

#include "core/frame.h"
#include "core/particle_world.h"
#include "core/shown_frame.h"
#include "render/frame_image.h"
#include "render/render_options.h"

#include <cstdint>
#include <optional>

// A frame drawn in memory and, above scale 1, its enlargement.
class ScaledFrame {
  public:
    // A frame of the given depth and masks whose output is `scale` (1 to 8) times its size.
    ScaledFrame(uint32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                int scale);
    ScaledFrame(const ScaledFrame&) = delete;
    ScaledFrame& operator=(const ScaledFrame&) = delete;

    // The next drawing: the world stepped into the frame.
    void step(ParticleWorld& world);

    // The next drawing without a step: the world's particles as the last step left them, the
    // pixels that step drew in this frame's format. A frame is drawn one way or the other, always.
    void draw_without_step(const ParticleWorld& world);

    // The last drawing at the output's size: the frame itself at scale 1, else its enlargement,
    // brought up to date first. All zero before the first drawing.
    const MemoryFrame& output();

  private:
    MemoryFrame memory_;
    // Over memory_, where the list of lit pixels pays: for the enlargement, which it keeps to the
    // squares that changed, and for drawings without a step. A step at scale 1 clears the whole
    // frame instead, which costs less than keeping the list.
    std::optional<SteppedFrame> stepped_;
    std::optional<MemoryFrame> enlarged_;
    ShownFrame shown_;
};

class RenderedFrames {
  public:
    // The frames that the options' outputs take: at options.bits_per_pixel, and at 8 bits for
    // a --gif when that depth is another.
    explicit RenderedFrames(const RenderOptions& options);

    // Steps the world into the next frame.
    void step(ParticleWorld& world);

    // The last frame at the outputs' depth and scale.
    const MemoryFrame& output() { return frame_.output(); }

    // The last frame at 8 bits per pixel and the outputs' scale, for the GIF: the output itself
    // at 8 bits, else `world`'s particles (the world last stepped) plotted as that step did.
    const MemoryFrame& gif_output(const ParticleWorld& world);

  private:
    ScaledFrame frame_;
    std::optional<ScaledFrame> gif_frame_;
    uint64_t steps_ = 0;        // steps drawn into frame_
    uint64_t gif_drawn_at_ = 0; // the step that gif_frame_ shows
};
