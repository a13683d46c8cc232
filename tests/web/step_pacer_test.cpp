// The page's step pacing: 60 steps per second of wall time at any refresh rate, no bursts.
#include "web/step_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct RefreshRun {
    int steps = 0;
    int most_at_once = 0;
    int fewest_at_once = 1000;
};

// Refreshes at `hertz` for `seconds`, each callback time moved by up to `jitter_ms` (a fixed
// pattern, so the test is the same every run).
RefreshRun run_refreshes(StepPacer& pacer, double start_ms, double hertz, double seconds,
                         double jitter_ms) {
    RefreshRun run;
    const int refreshes = static_cast<int>(std::lround(hertz * seconds));
    for (int i = 0; i < refreshes; ++i) {
        const double jitter = jitter_ms * ((i * 7919) % 11 - 5) / 5.0;
        const int steps = pacer.steps_due(start_ms + i * 1000.0 / hertz + jitter);
        run.steps += steps;
        if (i > 0) {
            run.most_at_once = std::max(run.most_at_once, steps);
            run.fewest_at_once = std::min(run.fewest_at_once, steps);
        }
    }
    return run;
}

TEST(StepPacer, SixtyStepsPerSecondAtAnyRefreshRate) {
    struct Case {
        double hertz;
        double jitter_ms;
        int most_at_once;
    };
    const Case cases[] = {
        {60, 2, 1},    {59.94, 1, 2}, {120, 1, 1}, {144, 1, 1},
        {240, 0.5, 1}, {75, 1, 1},    {30, 2, 3},  {20, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        StepPacer pacer;
        const RefreshRun run = run_refreshes(pacer, 12345.6, c.hertz, 10, c.jitter_ms);
        EXPECT_NEAR(run.steps, 600, 2);
        EXPECT_LE(run.most_at_once, c.most_at_once);
    }
}

TEST(StepPacer, EveryRefreshOfASixtyHertzDisplayShowsOneStepDespiteJitter) {
    StepPacer pacer;
    const RefreshRun run = run_refreshes(pacer, 0, 60, 30, 4);
    EXPECT_EQ(run.most_at_once, 1);
    EXPECT_EQ(run.fewest_at_once, 1);
}

TEST(StepPacer, FirstRefreshTakesOneStep) {
    StepPacer pacer;
    EXPECT_EQ(pacer.steps_due(987654.0), 1);
    EXPECT_EQ(pacer.steps_due(987654.0), 0);
}

TEST(StepPacer, StallIsNotMadeUpAfterwards) {
    StepPacer pacer;
    run_refreshes(pacer, 0, 60, 1, 0);
    // Five seconds without a refresh: at most max_steps_per_refresh, then the usual pace.
    EXPECT_EQ(pacer.steps_due(6000), max_steps_per_refresh);
    const RefreshRun after = run_refreshes(pacer, 6000 + 1000.0 / 60, 60, 2, 1);
    EXPECT_EQ(after.most_at_once, 1);
    EXPECT_NEAR(after.steps, 120, 1);
}

TEST(StepPacer, RestartForgetsTheTimeAway) {
    StepPacer pacer;
    run_refreshes(pacer, 0, 60, 1, 0);
    pacer.restart();
    EXPECT_EQ(pacer.steps_due(60000), 1);
    const RefreshRun after = run_refreshes(pacer, 60000 + 1000.0 / 60, 144, 1, 0.5);
    EXPECT_EQ(after.most_at_once, 1);
    EXPECT_NEAR(after.steps, 60, 1);
}

TEST(StepPacer, ClockGoingBackTakesNoStep) {
    StepPacer pacer;
    run_refreshes(pacer, 1000, 60, 1, 0);
    EXPECT_EQ(pacer.steps_due(500), 0);
}

} // namespace
