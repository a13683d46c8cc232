// Frame pacing rules; see frame_pacing.h.
#include "windows/frame_pacing.h"

// A reported 0 or 1 becomes 60 Hz, and at 60 the period is (1000000 + 59) / 60 = 16667 µs. Sixty
// such slots take 1000020 µs.
uint32_t refresh_period_us(uint32_t reported_rate) {
    const uint32_t rate = reported_rate <= 1 ? default_refresh_rate : reported_rate;
    return (1000000 + rate - 1) / rate; // rounded up: never more than `rate` slots a second
}

bool wait_does_not_wait(VerticalBlankCheck& check, bool succeeded, uint64_t now_us,
                        uint32_t period_us) {
    if (check.not_waiting)
        return true;
    const bool too_soon =
        check.has_last_return && now_us - check.last_return_us < uint64_t{period_us} / 2;
    check.last_return_us = now_us;
    check.has_last_return = true;
    check.short_waits = !succeeded || too_soon ? check.short_waits + 1 : 0;
    check.not_waiting = check.short_waits >= short_waits_before_pacing;
    return check.not_waiting;
}

bool take_frame_slot(FrameSchedule& schedule, uint64_t now_us, uint32_t period_us) {
    const uint64_t slot = schedule.next_slot_us;
    const bool clock_went_back = now_us < slot && slot - now_us > period_us;
    if (schedule.started && now_us < slot && !clock_went_back)
        return false;
    // With a 16667 µs period and a slot at 100000, a tick at 110000 keeps the grid and the next
    // slot is 116667. A tick at 120000 is a whole period late and restarts from itself, so the
    // next slot is 136667. A tick at 50000 lies more than a period before the slot and also
    // restarts.
    const bool restart = !schedule.started || clock_went_back || now_us - slot >= period_us;
    schedule.next_slot_us = (restart ? now_us : slot) + period_us;
    schedule.started = true;
    return true;
}
