// Animated GIF encoding through giflib.
#include "render/gif_output.h"

#include "core/pixel_encoding.h"

#include <cstring>
#include <gif_lib.h>

namespace {

// The callback returns fwrite's count, so a short write reaches giflib as fewer bytes than it
// asked for.
int write_to_stream(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* stream = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

struct ChangedRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The smallest rectangle that holds every pixel that differs; 1x1 at the origin when none does,
// since a GIF frame needs at least one pixel to carry its delay.
ChangedRect changed_rect(const std::vector<uint8_t>& before, const uint8_t* pixels, int32_t pitch,
                         int width, int height) {
    // `left` starts at the width and `right` at -1, so the first differing row sets both; `bottom`
    // still negative afterwards means no row differed.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<intptr_t>(y) * pitch;
        // The previous frame's rows are packed at `width`, while the new frame's rows lie `pitch`
        // bytes apart.
        const uint8_t* old_row = before.data() + static_cast<size_t>(y) * width;
        if (std::memcmp(row, old_row, static_cast<size_t>(width)) == 0)
            continue;
        top = y < top ? y : top;
        bottom = y;
        // Each changed row is scanned from both ends, and the rectangle is the union over those
        // rows. If row 3 differs at x 10..12 and row 7 only at x 5, the result is left 5, top 3,
        // width 8, height 5.
        for (int x = 0; x < width; ++x) {
            if (row[x] != old_row[x]) {
                left = x < left ? x : left;
                break;
            }
        }
        for (int x = width - 1; x >= 0; --x) {
            if (row[x] != old_row[x]) {
                right = x > right ? x : right;
                break;
            }
        }
    }
    if (bottom < 0)
        return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

// This closes the file only when close() was not called, since close() resets `gif_` to null.
GifAnimationWriter::~GifAnimationWriter() {
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

bool GifAnimationWriter::open(std::FILE* stream, int delay_cs, int width, int height) {
    int error = 0;
    gif_ = EGifOpen(stream, write_to_stream, &error);
    if (gif_ == nullptr)
        return false;
    delay_cs_ = delay_cs;
    width_ = width;
    height_ = height;
    // `true` asks giflib for GIF89, the version that carries the extensions written below.
    EGifSetGifVersion(gif_, true);

    PaletteEntries entries;
    build_palette(entries);
    GifColorType colours[palette_size];
    for (int i = 0; i < palette_size; ++i)
        colours[i] = {entries[i].red, entries[i].green, entries[i].blue};
    ColorMapObject* colour_map = GifMakeMapObject(palette_size, colours);
    if (colour_map == nullptr)
        return false;
    // The screen uses a colour resolution of 8 and background index 0, with the palette as the
    // global colour table.
    failed_ = EGifPutScreenDesc(gif_, width_, height_, 8, 0, colour_map) != GIF_OK;
    GifFreeMapObject(colour_map);

    // The application extension that makes viewers loop: "NETSCAPE2.0", sub-block 1, count 0.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    static const GifByteType loop_forever[] = {1, 0, 0};
    // Once `failed_` is set, the remaining extension writes are skipped by short-circuiting.
    failed_ = failed_ || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
              EGifPutExtensionBlock(gif_, sizeof application, application) != GIF_OK ||
              EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) != GIF_OK ||
              EGifPutExtensionTrailer(gif_) != GIF_OK;
    // `previous_` is zeroed, but `has_previous_` stays false, so the first frame is still written
    // whole.
    previous_.assign(static_cast<size_t>(width_) * height_, 0);
    return !failed_;
}

bool GifAnimationWriter::add_frame(const uint8_t* pixels, int32_t pitch) {
    if (gif_ == nullptr || failed_)
        return false;
    // Each frame after the first stores only its changed rectangle. Because disposal leaves pixels
    // in place, the unchanged parts stay on screen.
    const ChangedRect rect = has_previous_ ? changed_rect(previous_, pixels, pitch, width_, height_)
                                           : ChangedRect{0, 0, width_, height_};
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // later frames draw over this one
    control.UserInputFlag = false;
    // The delay is in hundredths of a second, as open() received it.
    control.DelayTime = delay_cs_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
        EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, nullptr) !=
            GIF_OK) {
        failed_ = true;
        return false;
    }
    // Each row of the rectangle is copied out of the frame, which is laid out at `pitch`.
    std::vector<GifPixelType> line(static_cast<size_t>(rect.width));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint8_t* row = pixels + static_cast<intptr_t>(y) * pitch;
        std::memcpy(line.data(), row + rect.left, line.size());
        if (EGifPutLine(gif_, line.data(), rect.width) != GIF_OK) {
            failed_ = true;
            return false;
        }
    }
    // `previous_` is updated only after every line has been written; if a write fails, `failed_`
    // blocks any further frames.
    for (int y = 0; y < height_; ++y)
        std::memcpy(previous_.data() + static_cast<size_t>(y) * width_,
                    pixels + static_cast<intptr_t>(y) * pitch, static_cast<size_t>(width_));
    has_previous_ = true;
    return true;
}

bool GifAnimationWriter::close() {
    if (gif_ == nullptr)
        return false;
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    // giflib's handle is released even when an earlier write failed, and the result reports both.
    return closed && !failed_;
}

int gif_delay_for_steps(long every) {
    // Adding 30 (half of 60) rounds to the nearest centisecond. For every=1, 130/60 = 2; for
    // every=2, 230/60 = 3; for every=4, 430/60 = 7. A zero or negative `every` is raised to 2.
    const long delay = (every * 100 + 30) / 60;
    return delay < 2 ? 2 : static_cast<int>(delay);
}
