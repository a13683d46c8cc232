// The functions the page's script calls: one animation in static storage, paced by the display's
// refresh callback, and its canvas image in the module's memory.
#include "web/page_animation.h"
#include "web/step_pacer.h"

#include <emscripten/emscripten.h>

namespace {

PageAnimation& animation() {
    static PageAnimation the_animation(the_world(), the_pools());
    return the_animation;
}

StepPacer& pacer() {
    static StepPacer the_pacer;
    return the_pacer;
}

} // namespace

extern "C" {

// Sets the world up (once) and sizes the canvas image; see PageAnimation::fit.
EMSCRIPTEN_KEEPALIVE void zafimu_fit(int requested_scale, int area_width, int area_height) {
    animation().fit(requested_scale, area_width, area_height);
}

// At a display refresh: steps as many frames as are due at `now_ms`; returns how many (0: the
// canvas image is unchanged).
EMSCRIPTEN_KEEPALIVE int zafimu_refresh(double now_ms) {
    const int steps = pacer().steps_due(now_ms);
    if (steps > 0)
        animation().advance(steps);
    return steps;
}

// After the page was hidden: the time it was away is not made up.
EMSCRIPTEN_KEEPALIVE void zafimu_restart_pace() {
    pacer().restart();
}

// Steps `count` frames at once, drawing the last (for going straight to a frame).
EMSCRIPTEN_KEEPALIVE void zafimu_advance(int count) {
    animation().advance(count);
}

EMSCRIPTEN_KEEPALIVE double zafimu_frame_number() {
    return animation().frame_number();
}

// The canvas image: bytes red, green, blue, alpha, rows of width * 4 bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* zafimu_image_pixels() {
    return animation().image().pixels;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_width() {
    return static_cast<int>(animation().image().width);
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_height() {
    return static_cast<int>(animation().image().height);
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_multiple() {
    return animation().image().layout.scale.multiple;
}
EMSCRIPTEN_KEEPALIVE int zafimu_image_divisor() {
    return animation().image().layout.scale.divisor;
}

} // extern "C"
