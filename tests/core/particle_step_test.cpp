// The step's rules on small hand-placed scenes: tie-breaks, drift, turns, pushes, thresholds,
// blocked moves, colour pick-up, respawns, wrap-around neighbourhoods and visiting order. Each
// scene runs with the program's step and with the tests' reference step.
#include "core/particle_step.h"

#include "core/flow_map.h"
#include "core/reference_step.h"
#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr uint8_t no_drift = 213; // neither a direction nor a colour marker

// Packs the channels as 0xRRGGBB, the value these tests compare pixel_at results with.
uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (g << 8) | b;
}

// Makes a lone particle at (x, y) move one step in `direction`: a wall on the opposite side
// pushes it, its own cell drifts the same way, and the turn byte keeps the direction.
Particle& place_moving_towards(TestWorld& t, int16_t x, int16_t y, Direction direction) {
    // (direction + 4) % 8 gives the opposite of the eight directions, e.g. 2 gives 6.
    Direction opposite = static_cast<Direction>((direction + 4) % 8);
    // wrap_x and wrap_y keep the wall inside the field when the particle stands on a border.
    t.add_fixed(wrap_x(static_cast<int16_t>(x + direction_dx[opposite])),
                wrap_y(static_cast<int16_t>(y + direction_dy[opposite])));
    t.flow_at(x, y) = direction;
    // A pushed lone particle draws only its turn byte, so one upcoming byte that keeps the
    // direction is enough.
    t.seek_random(1, [](const uint8_t* b) { return keeps_direction(b[0]); });
    return t.add(x, y);
}

// Parameterised over StepFunction, so each TEST_P below runs once with step_world and once with
// reference_step_world.
class StepRules : public ::testing::TestWithParam<StepFunction> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Steps, StepRules, ::testing::Values(step_world, reference_step_world),
                         [](const ::testing::TestParamInfo<StepFunction>& step) {
                             // Each test name gets a program or reference suffix, chosen by
                             // comparing the function pointer with step_world.
                             return step.param == step_world ? "program" : "reference";
                         });

TEST_P(StepRules, LoneParticleTakesTieBreakDriftAndTurn) {
    struct Case {
        const char* turn;
        bool (*turn_byte)(uint8_t);
        int16_t want_x, want_y;
    };
    // With drift code 6 and two odd tie-break bytes the particle heads down-right to (101, 101); a
    // turn byte with low bits 1 turns it to (101, 100), low bits 3 to (100, 101).
    const Case cases[] = {
        {"keep", [](uint8_t b) { return keeps_direction(b); }, 101, 101},
        {"counter-clockwise", [](uint8_t b) { return (b & 3) == 1; }, 101, 100},
        {"clockwise", [](uint8_t b) { return (b & 3) == 3; }, 100, 101},
    };
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        Particle& p = t.add(100, 100);
        t.flow_at(100, 100) = 6;
        t.seek_random(
            3, [&](const uint8_t* b) { return is_odd(b[0]) && is_odd(b[1]) && c.turn_byte(b[2]); });
        // random_cursor is a uint8_t, so the difference is cast back to uint8_t to count draws
        // correctly across a wrap from 255 to 0.
        const uint8_t cursor = t.world->random_cursor;
        t.step();
        EXPECT_EQ(p.x, c.want_x) << c.turn;
        EXPECT_EQ(p.y, c.want_y) << c.turn;
        EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), 3) << c.turn;
        // The old cell's count drops to 0, the new one counts 1, and the pixel shows the 9,9,9
        // that t.add gives a particle.
        EXPECT_EQ(t.occupancy_at(100, 100), 0) << c.turn;
        EXPECT_EQ(t.occupancy_at(c.want_x, c.want_y), 1) << c.turn;
        EXPECT_EQ(t.pixel_at(c.want_x, c.want_y), rgb(9, 9, 9)) << c.turn;
    }
}

TEST_P(StepRules, TieBreakThatCancelsTheDriftLeavesTheParticleWithTwoDraws) {
    TestWorld t(GetParam());
    Particle& p = t.add(100, 100);
    t.flow_at(100, 100) = 7;
    // With drift code 7 and two even tie-break bytes the moves cancel: the particle stays and no
    // turn byte is drawn, so the cursor moves by 2, not 3.
    t.seek_random(2, [](const uint8_t* b) { return !is_odd(b[0]) && !is_odd(b[1]); });
    const uint8_t cursor = t.world->random_cursor;
    t.step();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), 2);
}

TEST_P(StepRules, WithoutDriftTheTieBreakPicksADiagonal) {
    struct Case {
        bool h_odd, v_odd;
        int16_t want_x, want_y;
    };
    // With flow 251 there is no drift and the tie-break alone picks the diagonal: an odd
    // horizontal byte gives +1 in x, an even one -1, and the vertical byte does the same for y.
    const Case cases[] = {{true, true, 101, 101},
                          {false, false, 99, 99},
                          {false, true, 99, 101},
                          {true, false, 101, 99}};
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        Particle& p = t.add(100, 100);
        t.flow_at(100, 100) = 251;
        t.seek_random(3, [&](const uint8_t* b) {
            return is_odd(b[0]) == c.h_odd && is_odd(b[1]) == c.v_odd && keeps_direction(b[2]);
        });
        t.step();
        EXPECT_EQ(p.x, c.want_x) << c.h_odd << c.v_odd;
        EXPECT_EQ(p.y, c.want_y) << c.h_odd << c.v_odd;
    }
}

TEST_P(StepRules, ASingleNeighbourPushesTheParticleAway) {
    struct Case {
        int16_t neighbour_x, neighbour_y;
        int16_t want_x, want_y;
    };
    // The particle moves one cell away from the lone neighbour, e.g. from the one at (99, 99) to
    // (101, 101); a push needs no tie-break, so only the turn byte is drawn.
    const Case cases[] = {{100, 101, 100, 99}, {99, 99, 101, 101}, {101, 100, 99, 100}};
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        t.add_fixed(c.neighbour_x, c.neighbour_y);
        Particle& p = t.add(100, 100);
        t.flow_at(100, 100) = 241;
        t.seek_random(1, [](const uint8_t* b) { return keeps_direction(b[0]); });
        const uint8_t cursor = t.world->random_cursor;
        t.step();
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), 1);
    }
}

TEST_P(StepRules, ParticlesSharingItsCellDoNotCrowdAParticle) {
    TestWorld t(GetParam());
    // 7,999 fixed particles share the particle's own cell without pushing it, and its move lowers
    // that cell's count by one only.
    for (int i = 0; i < 7999; ++i)
        t.add_fixed(100, 100);
    Particle& p = t.add(100, 100);
    t.flow_at(100, 100) = 6;
    t.seek_random(
        3, [](const uint8_t* b) { return is_odd(b[0]) && is_odd(b[1]) && keeps_direction(b[2]); });
    t.step();
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 101);
    EXPECT_EQ(t.occupancy_at(100, 100), 7999);
}

TEST_P(StepRules, AParticleThatStaysLeavesItsCellsCountEvenAWrappedOne) {
    // 65,536 registrations on one cell wrap its count to 0: a fixed record registered 65,535
    // times (only its last slot is its own), then the particle that stays.
    TestWorld t(GetParam());
    Particle& wall = t.add_fixed(100, 100);
    // add_fixed, these 65,534 re-registrations of the same record and t.add below make 65,536
    // registrations, which the ASSERT sees as a count of 0.
    for (int i = 1; i < 65535; ++i)
        add_particle(*t.world, wall, 100, 100, 9, 9, 9, fixed_threshold);
    Particle& p = t.add(100, 100);
    ASSERT_EQ(t.occupancy_at(100, 100), 0);
    t.flow_at(100, 100) = 7;
    t.seek_random(2, [](const uint8_t* b) { return !is_odd(b[0]) && !is_odd(b[1]); });
    t.step();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    // A particle that stays must leave the wrapped count at 0 rather than adjust it.
    EXPECT_EQ(t.occupancy_at(100, 100), 0);
}

TEST_P(StepRules, AnOccupiedTargetBlocksTheMoveButTheTurnIsDrawn) {
    struct Case {
        const char* name;
        bool (*turn_byte)(uint8_t);
        int16_t want_x, want_y;
    };
    // Pushed right by the walls at (99, 99) and (99, 101), with no drift: straight on is blocked
    // by the wall at (101, 100), which also weakens the push.
    const Case cases[] = {
        {"blocked", [](uint8_t b) { return keeps_direction(b); }, 100, 100},
        {"turned into a free cell", [](uint8_t b) { return (b & 3) == 1; }, 101, 99},
    };
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        t.add_fixed(99, 99);
        t.add_fixed(99, 101);
        t.add_fixed(101, 100);
        Particle& p = t.add(100, 100);
        t.flow_at(100, 100) = no_drift;
        // One byte is drawn in both cases: the push replaces the tie-break, and the turn byte is
        // drawn even when the move is blocked; low bits 1 turn the move from right to up-right.
        t.seek_random(1, [&](const uint8_t* b) { return c.turn_byte(b[0]); });
        const uint8_t cursor = t.world->random_cursor;
        t.step();
        EXPECT_EQ(p.x, c.want_x) << c.name;
        EXPECT_EQ(p.y, c.want_y) << c.name;
        EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), 1) << c.name;
        EXPECT_EQ(t.occupancy_at(101, 100), 1) << c.name;
        // A blocked particle keeps its cell's count at 1; a turned one leaves it empty.
        EXPECT_EQ(t.occupancy_at(100, 100), c.want_x == 100 ? 1 : 0) << c.name;
    }
}

TEST_P(StepRules, ThresholdDecidesWhetherTheCrowdPushes) {
    struct Case {
        const char* name;
        uint8_t threshold;
        uint8_t flow;
        int16_t want_x, want_y;
        int draws;
    };
    // Three walls on the left, one per row, push right; the drift on code 0 points down.
    const Case cases[] = {
        {"below threshold, drifting right", 5, 6, 101, 100, 1},
        {"below threshold, no drift", 5, 251, 100, 100, 0},
        {"at threshold, pushed right against a downward drift", 3, 0, 101, 101, 1},
    };
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        t.add_fixed(99, 99);
        t.add_fixed(99, 100);
        t.add_fixed(99, 101);
        Particle& p = t.add(100, 100, c.threshold);
        t.flow_at(100, 100) = c.flow;
        t.seek_random(1, [](const uint8_t* b) { return keeps_direction(b[0]); });
        const uint8_t cursor = t.world->random_cursor;
        t.step();
        EXPECT_EQ(p.x, c.want_x) << c.name;
        EXPECT_EQ(p.y, c.want_y) << c.name;
        EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), c.draws) << c.name;
    }
}

// A fixed particle never moves and draws no random byte; flow 241 recolours it to (0, 128, 0), and
// the plot shows the new colour.
TEST_P(StepRules, FixedParticleTakesAMarkerColourAndStays) {
    TestWorld t(GetParam());
    Particle& wall = t.add_fixed(50, 60);
    t.flow_at(50, 60) = 241;
    t.step();
    EXPECT_EQ(wall.x, 50);
    EXPECT_EQ(wall.y, 60);
    EXPECT_EQ(rgb(wall.red, wall.green, wall.blue), rgb(0, 128, 0));
    EXPECT_EQ(t.pixel_at(50, 60), rgb(0, 128, 0));
    EXPECT_EQ(t.world->random_cursor, 0);
}

TEST_P(StepRules, MarkerValuesMapToPaletteEntriesAndNothingElse) {
    struct Case {
        uint8_t flow;
        uint32_t want;
    };
    // Flows 214, 251 and 255 each recolour the wall; 213, the no_drift value, and direction code 7
    // leave its 9,9,9.
    const Case cases[] = {{214, rgb(255, 64, 255)},
                          {255, rgb(255, 0, 0)},
                          {213, rgb(9, 9, 9)},
                          {251, rgb(0, 0, 255)},
                          {7, rgb(9, 9, 9)}};
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        Particle& wall = t.add_fixed(50, 60);
        t.flow_at(50, 60) = c.flow;
        t.step();
        EXPECT_EQ(rgb(wall.red, wall.green, wall.blue), c.want) << int{c.flow};
    }
}

TEST_P(StepRules, SkipsASlotWhoseParticleNamesAnotherSlot) {
    TestWorld t(GetParam());
    Particle& p = t.add(100, 100);
    t.flow_at(100, 100) = 241;
    // The particle now names a slot other than the one holding it, so the step leaves it entirely
    // alone: no move, no draw, no plot.
    p.slot = 5;
    t.step();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.red, 9);
    EXPECT_EQ(t.world->random_cursor, 0);
    EXPECT_EQ(t.pixel_at(100, 100), 0u);
}

// An empty world draws no random byte and writes no pixel.
TEST_P(StepRules, DoesNothingOnAnEmptyWorld) {
    TestWorld t(GetParam());
    t.world->random_cursor = 17;
    t.step();
    EXPECT_EQ(t.world->random_cursor, 17);
    for (uint8_t b : t.pixels)
        ASSERT_EQ(b, 0);
}

TEST_P(StepRules, RespawnsAtTheCentreWhenAMoveReachesTheBorder) {
    struct Case {
        int16_t x, y;
        Direction direction;
        int16_t want_x, want_y;
        uint32_t want_colour;
    };
    const uint32_t cyan = rgb(0, 255, 255);
    const uint32_t white = rgb(255, 255, 255);
    // Every move that reaches a border cell sends the particle to one of the four cells (319 or
    // 321, 239 or 241), in the colour the case lists.
    const Case cases[] = {
        {1, 100, 2, 321, 241, cyan},  {638, 100, 6, 319, 241, white},
        {100, 1, 4, 321, 239, white}, {100, 478, 0, 319, 239, cyan},
        {1, 1, 3, 321, 241, cyan},    {1, 478, 1, 321, 241, cyan},
        {638, 1, 5, 319, 241, white}, {638, 478, 7, 319, 241, white},
        {0, 100, 2, 319, 241, white}, // standing on the border: left wraps into column 639
    };
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        Particle& p = place_moving_towards(t, c.x, c.y, c.direction);
        // The wrapped cell the move aimed at must end with no count, just as the start cell does,
        // since the particle only registers where it respawns.
        const int target_x = wrap_x(static_cast<int16_t>(c.x + direction_dx[c.direction]));
        const int target_y = wrap_y(static_cast<int16_t>(c.y + direction_dy[c.direction]));
        t.step();
        EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(rgb(p.red, p.green, p.blue), c.want_colour) << c.x << "," << c.y;
        EXPECT_EQ(t.occupancy_at(c.x, c.y), 0);
        EXPECT_EQ(t.occupancy_at(target_x, target_y), 0);
        EXPECT_EQ(t.occupancy_at(c.want_x, c.want_y), 1);
        EXPECT_EQ(t.pixel_at(c.want_x, c.want_y), c.want_colour);
    }
}

TEST_P(StepRules, NeighbourhoodWrapsAroundTheBorders) {
    TestWorld t(GetParam());
    // After wrapping, column 639 is the left neighbour of column 0, so this wall pushes the
    // particle right to (1, 100).
    t.add_fixed(639, 100);
    Particle& p = t.add(0, 100);
    t.flow_at(0, 100) = no_drift;
    t.seek_random(1, [](const uint8_t* b) { return keeps_direction(b[0]); });
    t.step();
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 100);
}

TEST_P(StepRules, LaterSlotsMoveFirstAndEarlierOnesSeeTheirMoves) {
    TestWorld t(GetParam());
    Particle& first = t.add(100, 100);
    Particle& second = t.add(102, 99);
    t.flow_at(100, 100) = no_drift;
    t.flow_at(102, 99) = no_drift;
    // The second particle's tie-break sends it down-left next to the first, which is then pushed
    // left, away from it.
    t.seek_random(4, [](const uint8_t* b) {
        return !is_odd(b[0]) && is_odd(b[1]) && keeps_direction(b[2]) && keeps_direction(b[3]);
    });
    const uint8_t cursor = t.world->random_cursor;
    t.step();
    EXPECT_EQ(second.x, 101);
    EXPECT_EQ(second.y, 100);
    EXPECT_EQ(first.x, 99);
    EXPECT_EQ(first.y, 100);
    // Four draws: two tie-break bytes and a turn for the second particle, then only a turn for the
    // first, which is pushed.
    EXPECT_EQ(static_cast<uint8_t>(t.world->random_cursor - cursor), 4);
}

// Worlds with different random tables stepped one after the other: each draws from its own table,
// and a later world does not get the moves of an earlier one's table.
TEST_P(StepRules, EachWorldDrawsFromItsOwnRandomTable) {
    struct Case {
        uint8_t first_bytes[3]; // tie-break h, tie-break v, turn
        int16_t want_x, want_y;
    };
    // Drift right: odd tie-breaks give (2, 1), down-right; even ones (0, -1), up.
    const Case cases[] = {{{1, 1, 0}, 101, 101}, {{0, 0, 0}, 100, 99}, {{1, 1, 0}, 101, 101}};
    for (const Case& c : cases) {
        TestWorld t(GetParam());
        Particle& p = t.add(100, 100);
        t.flow_at(100, 100) = 6;
        std::copy(std::begin(c.first_bytes), std::end(c.first_bytes), t.world->random_bytes);
        t.world->random_cursor = 0;
        t.step();
        EXPECT_EQ(p.x, c.want_x) << int{c.first_bytes[0]};
        EXPECT_EQ(p.y, c.want_y) << int{c.first_bytes[0]};
    }
}

TEST_P(StepRules, CursorWrapsFromTheLastEntryToTheFirst) {
    TestWorld t(GetParam());
    Particle& p = t.add(100, 100);
    t.flow_at(100, 100) = no_drift;
    t.world->random_cursor = 255;
    // Entries 255 (118, even) and 0 (41, odd) give (-1, +1), down-left; entry 1 (35, low bits 3)
    // turns it clockwise to left.
    t.step();
    // Drawing entries 255, 0 and 1 wraps the uint8_t cursor and leaves it at 2.
    EXPECT_EQ(t.world->random_cursor, 2);
    EXPECT_EQ(p.x, 99);
    EXPECT_EQ(p.y, 100);
}
