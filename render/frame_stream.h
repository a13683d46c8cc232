// A stream of frames for video tools on standard output: raw frames exactly as --raw writes
// them, or YUV4MPEG2 (y4m) with full-resolution colour.
#pragma once

#include "core/world_geometry.h"
#include "render/frame_image.h"

#include <cstdio>

enum class StreamFormat { raw, y4m };

// The y4m stream header: width x height (640x480 unless the frames are scaled), `steps_per_frame`
// steps of 60 per second per frame, square pixels, progressive, 4:4:4, limited-range BT.601.
// Nothing for raw streams.
bool write_stream_header(std::FILE* stream, StreamFormat format, long steps_per_frame,
                         int width = world_width, int height = world_height);

// One frame: raw, its bytes at a pitch of its width x bytes per pixel; y4m, "FRAME" and the Y, Cb
// and Cr planes of width x height bytes each.
bool write_stream_frame(std::FILE* stream, StreamFormat format, const MemoryFrame& frame);

struct YCbCr {
    uint8_t y;
    uint8_t cb;
    uint8_t cr;
};

// Limited-range BT.601: black is (16, 128, 128), white (235, 128, 128).
YCbCr to_ycbcr(uint8_t red, uint8_t green, uint8_t blue);
