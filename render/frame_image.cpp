// Memory frames and their decoding into RGB.
#include "render/frame_image.h"

#include "core/world_geometry.h"

// Rows are packed with no padding. At width 640 and 4 bytes per pixel the pitch is 2560 and the
// buffer is 2560 × 480 = 1,228,800 bytes. `target.pixels` points into `bytes`, so `bytes` must not
// be reallocated while `target` is in use.
MemoryFrame::MemoryFrame(uint32_t bits_per_pixel, uint32_t red_mask, uint32_t green_mask,
                         uint32_t blue_mask, uint32_t width, uint32_t height) {
    derive_pixel_format(format, bits_per_pixel, red_mask, green_mask, blue_mask);
    const uint32_t pitch = width * format.bytes_per_pixel;
    bytes.assign(static_cast<size_t>(pitch) * height, 0);
    target.pixels = bytes.data();
    target.pitch = static_cast<int32_t>(pitch);
    target.width = width;
    target.height = height;
}

// Each pixel is loaded by its byte width and decoded through the format's masks. The output is
// packed RGB, three bytes per pixel, row after row.
RgbImage frame_to_image(const MemoryFrame& frame) {
    const int width = static_cast<int>(frame.target.width);
    const int height = static_cast<int>(frame.target.height);
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        // Rows are located by `target.pitch`, not by width, so the frame's own row spacing is
        // honoured.
        const uint8_t* row = frame.bytes.data() + static_cast<size_t>(y) * frame.target.pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t value =
                load_pixel(row + x * frame.format.bytes_per_pixel, frame.format.bytes_per_pixel);
            RgbColour colour = decode_pixel(frame.format, value);
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
    return image;
}

// The result starts all zero, which is black. Each point is wrapped into the world before it is
// placed, and a later record overwrites an earlier one at the same pixel.
RgbImage picture_to_image(const Picture& picture) {
    RgbImage image;
    image.width = world_width;
    image.height = world_height;
    image.rgb.assign(static_cast<size_t>(world_width) * world_height * 3, 0);
    for (int r = 0; r < picture.record_count; ++r) {
        const PictureRecord& record = picture.records[r];
        // A record whose `points` is null draws nothing, whatever its point_count.
        for (int k = 0; k < record.point_count && record.points != nullptr; ++k) {
            int x = wrap_x(record.points[k].x);
            int y = wrap_y(record.points[k].y);
            uint8_t* pixel = image.rgb.data() + (static_cast<size_t>(y) * world_width + x) * 3;
            pixel[0] = record.red;
            pixel[1] = record.green;
            pixel[2] = record.blue;
        }
    }
    return image;
}
