// The functions the page's script calls: one animation in static storage, paced by the display's
// refresh callback, its canvas image in the module's memory and where that image goes, the frame
// rate of the frames shown, the scale limit the page's address may ask for, and a picture from an
// image the browser decoded.
#include "core/frame_rate.h"
#include "core/frame_scaling.h"
#include "web/page_animation.h"
#include "web/picture_intake.h"
#include "web/step_pacer.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

PageAnimation& animation() {
    static PageAnimation the_animation;
    return the_animation;
}

StepPacer& pacer() {
    static StepPacer the_pacer;
    return the_pacer;
}

FrameRateMeter& meter() {
    static FrameRateMeter the_meter;
    return the_meter;
}

PictureIntake& intake() {
    static PictureIntake the_intake;
    return the_intake;
}

// What the last picture call has to say: why an image was refused, or the warnings about a
// picture taken, one a line.
std::string& picture_message() {
    static std::string the_message;
    return the_message;
}

} // namespace

extern "C" {

// The largest scale the page may be asked for (its smallest is 1).
EMSCRIPTEN_KEEPALIVE int zafimu_largest_scale() {
    return largest_frame_scale;
}

// Sets the world up (once) and sizes the canvas image for an area of `area_width` x
// `area_height` device pixels; a `viewer_enlarges` nonzero leaves the enlargement to the browser.
// See PageAnimation::fit.
EMSCRIPTEN_KEEPALIVE void zafimu_fit(int requested_scale, int area_width, int area_height,
                                     int viewer_enlarges) {
    animation().fit(requested_scale, area_width, area_height,
                    viewer_enlarges != 0 ? Enlargement::by_viewer : Enlargement::in_image);
}

// At a display refresh: steps as many frames as are due at `now_ms`; returns how many (0: the
// canvas image is unchanged).
EMSCRIPTEN_KEEPALIVE int zafimu_refresh(double now_ms) {
    const int steps = pacer().steps_due(now_ms);
    if (steps > 0)
        animation().advance(steps);
    return steps;
}

// After the page was hidden or stopped: the time it was away is neither made up by the steps nor
// counted in the frame rate.
EMSCRIPTEN_KEEPALIVE void zafimu_restart_pace() {
    pacer().restart();
    meter() = FrameRateMeter{};
}

// Counts a frame put on the screen at `now_ms` (the refresh callback's time); returns the frames
// per second over the last closed interval of about a second, 0 until one has closed: the X11
// saver's -fps, from the same meter.
EMSCRIPTEN_KEEPALIVE double zafimu_count_frame(double now_ms) {
    meter().count_frame(std::llround(now_ms * 1000.0));
    return meter().rate();
}

// Steps `count` frames at once, drawing the last (for going straight to a frame).
EMSCRIPTEN_KEEPALIVE void zafimu_advance(int count) {
    animation().advance(count);
}

EMSCRIPTEN_KEEPALIVE double zafimu_frame_number() {
    return animation().frame_number();
}

// Starts over at frame 0 (a black frame) with the picture shown; see PageAnimation::start_over.
EMSCRIPTEN_KEEPALIVE void zafimu_start_over() {
    animation().start_over();
}

// Starts over at frame 0 with the embedded picture again.
EMSCRIPTEN_KEEPALIVE void zafimu_show_embedded_picture() {
    animation().show_embedded_picture();
}

// A picture from a `width` x `height` image, as the browser decoded and turned it: returns the rows
// of a band (then zafimu_picture_band and zafimu_picture_take_band until every row is in, and
// zafimu_picture_finish), or 0 when the image is refused before any of it is taken (the reason in
// zafimu_picture_message). Drops an image under way. See PictureIntake.
EMSCRIPTEN_KEEPALIVE int zafimu_picture_begin(int width, int height) {
    picture_message() = intake().begin(width, height);
    return intake().band_rows();
}

// Where the next rows go: band rows of width x 4 bytes, R, G, B, A, alpha not premultiplied.
EMSCRIPTEN_KEEPALIVE uint8_t* zafimu_picture_band() {
    return intake().band();
}

// Takes the band's first `row_count` rows as the image's rows from `first_row` on.
EMSCRIPTEN_KEEPALIVE void zafimu_picture_take_band(int first_row, int row_count) {
    intake().take_band(first_row, row_count);
}

// Makes the picture of the image taken. Returns 1 when the animation shows it from now on,
// started over at frame 0 (zafimu_picture_message: its warnings, perhaps none), or 0 when it was
// refused (the reason in zafimu_picture_message) and the animation goes on as it was.
EMSCRIPTEN_KEEPALIVE int zafimu_picture_finish() {
    PictureImport import = intake().finish();
    picture_message() = import.refusal;
    if (!import.refusal.empty())
        return 0;
    for (const std::string& warning : import.warnings)
        picture_message() += (picture_message().empty() ? "" : "\n") + warning;
    animation().show_picture(std::move(import.picture));
    return 1;
}

// The last picture call's message as UTF-8, lines apart by "\n"; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* zafimu_picture_message() {
    return picture_message().c_str();
}

// The canvas image (see CanvasImage): bytes red, green, blue, alpha, rows of width * 4 bytes; its
// top-left corner at (x, y) in the area, each of its pixels viewer_multiple device pixels wide and
// high; the frame at multiple / divisor.
EMSCRIPTEN_KEEPALIVE const uint8_t* zafimu_image_pixels() {
    return animation().image().pixels;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_width() {
    return static_cast<int>(animation().image().width);
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_height() {
    return static_cast<int>(animation().image().height);
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_x() {
    return animation().image().x;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_y() {
    return animation().image().y;
}
EMSCRIPTEN_KEEPALIVE int zafimu_viewer_multiple() {
    return animation().image().viewer_multiple;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_multiple() {
    return animation().image().layout.scale.multiple;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_divisor() {
    return animation().image().layout.scale.divisor;
}

} // extern "C"
