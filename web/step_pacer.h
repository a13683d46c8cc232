// How many animation steps the page takes at each display refresh: 60 steps per second of wall
// time whatever the refresh rate, and no burst after a stall or a hidden tab.
#pragma once

// The animation's rate, in steps per second of wall time.
constexpr double steps_per_second = 60.0;

// The most steps taken at one refresh. A display that refreshes at 10 Hz or more keeps the
// animation's pace (showing fewer of its frames); a longer gap is not made up afterwards.
constexpr int max_steps_per_refresh = 6;

class StepPacer {
  public:
    // The steps due at a refresh at `now_ms`, a time in milliseconds on a clock that never jumps
    // (the display callback's timestamp). The first call after construction or restart() gives
    // one step; each later call gives the steps whose times have passed since the previous one, at
    // most max_steps_per_refresh, and drops the rest of a longer gap.
    int steps_due(double now_ms);

    // Forgets the time since the last refresh, as when the page was hidden: the next call to
    // steps_due gives one step and the pace goes on from there.
    void restart() { started_ = false; }

  private:
    bool started_ = false;
    double origin_ms_ = 0;   // the time at which step 0 was due
    double steps_taken_ = 0; // steps given since origin_ms_
};
