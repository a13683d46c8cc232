// Animated GIF output of 8-bit frames: the frames' pixel values are indices into the 3-3-2
// palette, which becomes the GIF's global colour table, so nothing is lost.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/world_geometry.h"

struct GifFileType;

class GifAnimationWriter {
  public:
    GifAnimationWriter() = default;
    GifAnimationWriter(const GifAnimationWriter&) = delete;
    GifAnimationWriter& operator=(const GifAnimationWriter&) = delete;
    ~GifAnimationWriter();

    // Starts a GIF of width x height pixels (the frame's size unless it is scaled) that loops
    // forever and shows each frame for `delay_cs` hundredths of a second. False if giflib
    // reported an error.
    bool open(std::FILE* stream, int delay_cs, int width = world_width, int height = world_height);

    // Adds a frame of 8-bit palette indices of the GIF's size, rows `pitch` bytes apart. Only
    // the rectangle that changed since the previous frame is stored; the rest stays on screen.
    bool add_frame(const uint8_t* pixels, int32_t pitch);

    // Writes the trailer; false if this or any earlier write failed.
    bool close();

  private:
    GifFileType* gif_ = nullptr;
    int delay_cs_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> previous_; // the frame as a viewer shows it now, packed rows
    bool has_previous_ = false;
};

// GIF delay per frame for an animation that keeps every `every`-th step of 60 per second: the
// nearest whole number of centiseconds, at least 2 (viewers slow down anything faster).
int gif_delay_for_steps(long every);
