// The frame timer: a periodic multimedia timer whose ticks post the frame message; see
// frame_timer.h.
#include "windows/frame_timer.h"

#include <mmsystem.h>

#include <algorithm>

#include "windows/display_state.h"
#include "windows/frame_clock.h"

namespace {

UINT minimum_timer_period() {
    TIMECAPS caps = {0, 0};
    timeGetDevCaps(&caps, sizeof caps);
    return caps.wPeriodMin;
}

// The one owner of the raised system timer resolution: raised once for the frame timer, lowered
// once when no frame timer is left, always with the period it was raised to. Both may be called
// again; only the first call after a change of state does anything.
void raise_timer_resolution(DisplayState& display, UINT period) {
    if (display.raised_timer_period != 0)
        return;
    timeBeginPeriod(period);
    display.raised_timer_period = period;
}

void lower_timer_resolution(DisplayState& display) {
    if (display.raised_timer_period == 0)
        return;
    timeEndPeriod(display.raised_timer_period);
    display.raised_timer_period = 0;
}

UINT start_periodic_timer(UINT delay, UINT resolution) {
    return timeSetEvent(delay, resolution, frame_timer_callback, 0,
                        TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
}

// Once the timer paces the frames, ticks a quarter of a refresh period apart still give every
// period its frame, with a fraction of the wake-ups of the minimum period.
void slow_the_timer(DisplayState& display) {
    const UINT minimum = minimum_timer_period();
    const UINT delay = std::max<UINT>(minimum, display.refresh_period_us / 4000);
    if (display.frame_timer == 0 || delay <= minimum)
        return;
    // The old timer goes first, so that two timers never post at once.
    timeKillEvent(display.frame_timer);
    display.frame_timer = start_periodic_timer(delay, minimum);
    if (display.frame_timer == 0)
        display.frame_timer = start_periodic_timer(minimum, minimum);
    if (display.frame_timer == 0)
        lower_timer_resolution(display); // no timer is left to need it
}

} // namespace

static_assert(sizeof(TIMECAPS) == 8, "the timer capabilities record the platform expects");

void start_frame_timer() {
    DisplayState& display = the_display();
    display.refresh_period_us = refresh_period_us(display.clock->refresh_rate_hz());
    const UINT period = minimum_timer_period();
    raise_timer_resolution(display, period);
    display.frame_timer = start_periodic_timer(period, period);
    if (display.frame_timer == 0) {
        lower_timer_resolution(display); // no timer will ever need it
        return;
    }
    // Started again after a change of display mode where the timer paced the frames: it goes on
    // pacing them, at the new mode's refresh rate.
    if (display.frame_interval_us.load() != 0) {
        display.frame_interval_us.store(display.refresh_period_us);
        slow_the_timer(display);
    }
}

void stop_frame_timer() {
    DisplayState& display = the_display();
    if (display.frame_timer != 0)
        timeKillEvent(display.frame_timer);
    display.frame_timer = 0;
    lower_timer_resolution(display);
}

void CALLBACK frame_timer_callback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    DisplayState& display = the_display();
    if (display.frame_pending.load() != 0)
        return;
    const uint32_t interval = display.frame_interval_us.load();
    if (interval != 0 &&
        !take_frame_slot(display.frame_schedule, display.clock->now_us(), interval))
        return;
    display.frame_pending.store(1);
    // A frame that was never posted is not pending: the next tick must try again.
    if (!PostMessageA(display.window, WM_USER, 0, 0))
        display.frame_pending.store(0);
}

void pace_frames_by_timer(DisplayState& display) {
    display.frame_interval_us.store(display.refresh_period_us);
    slow_the_timer(display);
}
