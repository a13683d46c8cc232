// The frame pacing rules: the refresh period, when a vertical-blank wait counts as not waiting,
// and the timer's slots of one frame per period.
#include "windows/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RefreshPeriod, ReportedRateOr60HzRoundedUp) {
    const struct {
        uint32_t rate, period_us;
    } cases[] = {{0, 16667},  {1, 16667},  {60, 16667}, {50, 20000},
                 {75, 13334}, {144, 6945}, {2, 500000}};
    for (const auto& c : cases) {
        EXPECT_EQ(refresh_period_us(c.rate), c.period_us) << c.rate << " Hz";
        const uint32_t rate = c.rate <= 1 ? 60 : c.rate;
        EXPECT_GE(uint64_t{refresh_period_us(c.rate)} * rate, 1000000u) << c.rate << " Hz";
    }
}

constexpr uint32_t period = 16667;

struct Wait {
    uint64_t returned_us;
    bool succeeded;
};

// The verdict after each wait of the list.
std::vector<bool> verdicts(const std::vector<Wait>& waits) {
    VerticalBlankCheck check;
    std::vector<bool> result;
    for (const Wait& wait : waits)
        result.push_back(wait_does_not_wait(check, wait.succeeded, wait.returned_us, period));
    return result;
}

// Waits returning every `spacing` microseconds from `start`.
std::vector<Wait> evenly(uint64_t start, uint64_t spacing, int count, bool succeeded = true) {
    std::vector<Wait> waits;
    for (int i = 0; i < count; ++i)
        waits.push_back({start + i * spacing, succeeded});
    return waits;
}

std::vector<bool> falses_then_trues(int falses, int trues) {
    std::vector<bool> result(falses, false);
    result.insert(result.end(), trues, true);
    return result;
}

TEST(VerticalBlankCheck, WaitsThatWaitNeverCount) {
    // One frame per refresh, and a frame slower than a period that misses every other blank.
    EXPECT_EQ(verdicts(evenly(5000, period, 200)), falses_then_trues(200, 0));
    EXPECT_EQ(verdicts(evenly(5000, 2 * period, 100)), falses_then_trues(100, 0));
    // A driver that now and then also returns inside the blank it just waited for.
    std::vector<Wait> waits;
    for (int i = 0; i < 100; ++i) {
        waits.push_back({uint64_t{1000} + i * period, true});
        if (i % 2 == 0)
            waits.push_back({uint64_t{1100} + i * period, true});
    }
    EXPECT_EQ(verdicts(waits), falses_then_trues(static_cast<int>(waits.size()), 0));
}

TEST(VerticalBlankCheck, WaitsThatReturnAtOnceCountAfterEightInARow) {
    // The first return has nothing to compare with; the next eight come too soon.
    EXPECT_EQ(verdicts(evenly(0, 2500, 12)), falses_then_trues(8, 4));
    // Half a period is still a wait; a microsecond less is not.
    EXPECT_EQ(verdicts(evenly(0, period / 2, 20)), falses_then_trues(20, 0));
    EXPECT_EQ(verdicts(evenly(0, period / 2 - 1, 10)), falses_then_trues(8, 2));
}

TEST(VerticalBlankCheck, FailedWaitsCountWhateverTheirTiming) {
    EXPECT_EQ(verdicts(evenly(0, period, 10, false)), falses_then_trues(7, 3));
}

TEST(VerticalBlankCheck, OneRealWaitStartsTheCountAgain) {
    std::vector<Wait> waits = evenly(0, 2000, 8); // seven short
    waits.push_back({waits.back().returned_us + period, true});
    const std::vector<Wait> more = evenly(waits.back().returned_us + 2000, 2000, 7);
    waits.insert(waits.end(), more.begin(), more.end());
    EXPECT_EQ(verdicts(waits), falses_then_trues(16, 0));
    waits.push_back({waits.back().returned_us + 2000, true}); // the eighth short one in a row
    EXPECT_EQ(verdicts(waits).back(), true);
}

TEST(VerticalBlankCheck, TheVerdictStays) {
    std::vector<Wait> waits = evenly(0, 1000, 9);
    const std::vector<Wait> later = evenly(100000, period, 5);
    waits.insert(waits.end(), later.begin(), later.end());
    EXPECT_EQ(verdicts(waits), falses_then_trues(8, 6));
}

// The ticks of `times` that may post a frame.
std::vector<uint64_t> frames_posted(const std::vector<uint64_t>& times,
                                    uint32_t period_us = period) {
    FrameSchedule schedule;
    std::vector<uint64_t> posted;
    for (uint64_t now : times)
        if (take_frame_slot(schedule, now, period_us))
            posted.push_back(now);
    return posted;
}

std::vector<uint64_t> ticks(uint64_t start, uint64_t end, uint64_t spacing = 1000) {
    std::vector<uint64_t> result;
    for (uint64_t t = start; t < end; t += spacing)
        result.push_back(t);
    return result;
}

TEST(FrameSchedule, OneFramePerPeriodFromMillisecondTicks) {
    const std::vector<uint64_t> posted = frames_posted(ticks(0, 10000000));
    EXPECT_EQ(posted.size(), 600u);
    // Each frame in its own period: the n-th frame at the first tick of the n-th slot.
    for (size_t n = 0; n < posted.size(); ++n) {
        const uint64_t slot = n * period;
        EXPECT_GE(posted[n], slot) << n;
        EXPECT_LT(posted[n], slot + 1000) << n;
    }
    EXPECT_EQ(frames_posted(ticks(0, 1000000, 4000)).size(), 60u); // a quarter period apart
    EXPECT_EQ(frames_posted(ticks(0, 1000000, 1000), refresh_period_us(75)).size(), 75u);
    EXPECT_EQ(frames_posted(ticks(0, 1000000, 1000), refresh_period_us(144)).size(), 144u);
}

TEST(FrameSchedule, TheFirstTickPosts) {
    EXPECT_EQ(frames_posted({123456789}), std::vector<uint64_t>{123456789});
}

TEST(FrameSchedule, ALateTickKeepsThePhase) {
    // Slot 2 starts at 33334; a tick there late by 5 ms still leaves slot 3 at 50001.
    EXPECT_EQ(frames_posted({0, 20000, 38334, 40000, 50000, 50001}),
              (std::vector<uint64_t>{0, 20000, 38334, 50001}));
}

TEST(FrameSchedule, AStallLeavesNoBacklog) {
    // Nothing ticks for 100 ms: one frame, then the slots start again from there.
    EXPECT_EQ(frames_posted({0, 100000, 101000, 116000, 116667, 117000}),
              (std::vector<uint64_t>{0, 100000, 116667}));
}

TEST(FrameSchedule, AClockThatWentBackStartsAgain) {
    EXPECT_EQ(frames_posted({4294967000, 4294967100, 5000, 6000, 21666, 21667}),
              (std::vector<uint64_t>{4294967000, 5000, 21667}));
}

} // namespace
