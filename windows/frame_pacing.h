// Frame pacing when the wait for the vertical blank does not wait: how the frame cycle notices it,
// and the slots of one refresh period in which the timer may then post a frame. Pure rules
// without platform headers, tested natively.
#pragma once

#include <cstdint>

// The refresh rate assumed when the system reports 0 or 1 (the hardware's default rate).
constexpr uint32_t default_refresh_rate = 60;

// Frames in a row whose wait failed or came back too soon before the wait counts as not waiting.
constexpr uint32_t short_waits_before_pacing = 8;

// One refresh period in microseconds for a refresh rate as the system reports it, in hertz.
uint32_t refresh_period_us(uint32_t reported_rate);

// The window thread's record of the vertical-blank waits, one call per frame.
struct VerticalBlankCheck {
    uint64_t last_return_us = 0; // when the previous wait came back
    bool has_last_return = false;
    uint32_t short_waits = 0; // frames in a row whose wait did not wait
    bool not_waiting = false; // settled for the rest of the run once set
};

// Records a wait that came back at now_us, succeeded or not. A wait that really waits returns at
// the start of a vertical blank, so two returns lie at least a refresh period apart; a return
// less than half a period after the previous one, or a failed wait, is a wait that did not wait.
// True once short_waits_before_pacing such frames came in a row, and from then on: the frames
// need another brake. (Paced frames lie a period apart, so the waits could not be judged again.)
bool wait_does_not_wait(VerticalBlankCheck& check, bool succeeded, uint64_t now_us,
                        uint32_t period_us);

// The timer thread's schedule once frames are paced by the timer: time is cut into slots of one
// period, and each slot may start one frame.
struct FrameSchedule {
    uint64_t next_slot_us = 0; // start of the next slot a frame may take
    bool started = false;
};

// True when a tick at now_us may post a frame, which then takes the current slot: the first tick
// always may, later ones from the start of the next slot on. A tick late by a whole period or
// more starts the slots afresh from now_us, so that no backlog of frames follows a stall; so does
// a clock that went back (a millisecond count that wrapped).
bool take_frame_slot(FrameSchedule& schedule, uint64_t now_us, uint32_t period_us);
