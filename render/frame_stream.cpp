// Raw and y4m frame streams.
#include "render/frame_stream.h"

#include <cmath>
#include <vector>

// For white, Y = 16 + 65.481 + 128.553 + 24.966 = 235, and Cb and Cr both come to 128. Over all
// inputs Cb and Cr stay within 16..240, so the casts keep every value.
YCbCr to_ycbcr(uint8_t red, uint8_t green, uint8_t blue) {
    // BT.601 with luma in 16..235 and chroma in 16..240, rounded to the nearest level.
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const long y = std::lround(16.0 + 65.481 * r + 128.553 * g + 24.966 * b);
    const long cb = std::lround(128.0 - 37.797 * r - 74.203 * g + 112.0 * b);
    const long cr = std::lround(128.0 + 112.0 * r - 93.786 * g - 18.214 * b);
    return {static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr)};
}

bool write_stream_header(std::FILE* stream, StreamFormat format, long steps_per_frame, int width,
                         int height) {
    if (format == StreamFormat::raw)
        return true;
    // F60:steps gives a frame rate of 60/steps per second; for example, 2 steps per frame is 30
    // fps.
    return std::fprintf(stream, "YUV4MPEG2 W%d H%d F60:%ld Ip A1:1 C444 XCOLORRANGE=LIMITED\n",
                        width, height, steps_per_frame) > 0;
}

bool write_stream_frame(std::FILE* stream, StreamFormat format, const MemoryFrame& frame) {
    // A raw frame is written byte for byte, at its packed pitch.
    if (format == StreamFormat::raw)
        return std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stream) == frame.bytes.size();

    const RgbImage image = frame_to_image(frame);
    // The planes lie one after another, Y then Cb then Cr, each `plane` bytes long. With 640×480
    // that is 307,200 bytes each.
    const size_t plane = static_cast<size_t>(frame.target.width) * frame.target.height;
    std::vector<uint8_t> planes(plane * 3);
    for (size_t i = 0; i < plane; ++i) {
        const uint8_t* rgb = image.rgb.data() + i * 3;
        const YCbCr colour = to_ycbcr(rgb[0], rgb[1], rgb[2]);
        planes[i] = colour.y;
        planes[plane + i] = colour.cb;
        planes[2 * plane + i] = colour.cr;
    }
    // The result is false if either the marker or the planes fail to write in full.
    return std::fputs("FRAME\n", stream) >= 0 &&
           std::fwrite(planes.data(), 1, planes.size(), stream) == planes.size();
}
