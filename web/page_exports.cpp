// The functions the page's script calls: one animation in static storage, paced by the display's
// refresh callback, its canvas image in the module's memory and where that image goes, the frame
// rate of the frames shown, and the scale limit the page's address may ask for.
#include "core/frame_rate.h"
#include "core/frame_scaling.h"
#include "web/page_animation.h"
#include "web/step_pacer.h"

#include <emscripten/emscripten.h>

#include <cmath>

namespace {

PageAnimation& animation() {
    static PageAnimation the_animation(the_world(), the_pools());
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
