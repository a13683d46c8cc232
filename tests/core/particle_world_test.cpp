// The world's construction, random table, wrap rules and particle registration.
#include "core/particle_world.h"

#include "tests/core/test_world.h"

#include <gtest/gtest.h>

#include <numeric>

// Pins the table a new world starts with: the first 16 and last 8 entries exactly, then the sum of
// all entries and how they split by their two low bits, so a change to any of the 256 entries
// shows up even where no entry is listed.
TEST(RandomTable, HoldsTheGeneratorsLowBytes) {
    auto world = std::make_unique<ParticleWorld>();
    const uint8_t first[16] = {41, 35, 190, 132, 225, 108, 214, 174,
                               82, 144, 73, 241, 241, 187, 233, 235};
    const uint8_t last[8] = {212, 247, 74, 74, 208, 87, 104, 118};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world->random_bytes[i], first[i]) << "entry " << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(world->random_bytes[248 + i], last[i]) << "entry " << 248 + i;

    const auto& table = world->random_bytes;
    // The sum is taken as int, which cannot overflow on 256 byte values (at most 256 × 255 =
    // 65,280).
    EXPECT_EQ(std::accumulate(std::begin(table), std::end(table), 0), 31810);
    int low_bits[4] = {0, 0, 0, 0};
    for (uint8_t b : table)
        ++low_bits[b & 3];
    // Entries with bit 0 set fall in buckets 1 and 3, so 64 + 60 = 124 agrees with the bucket
    // counts below, and the four buckets add up to 256 (61 + 64 + 71 + 60).
    EXPECT_EQ(low_bits[1] + low_bits[3], 124) << "odd entries";
    EXPECT_EQ(low_bits[0], 61);
    EXPECT_EQ(low_bits[1], 64);
    EXPECT_EQ(low_bits[2], 71);
    EXPECT_EQ(low_bits[3], 60);
}

// A fresh world has no particles and every occupancy and flow counter at zero, and drawing starts
// at entry 0, so the first four draws equal the first four table entries.
TEST(ParticleWorld, StartsEmptyWithTheCursorAtZero) {
    auto world = std::make_unique<ParticleWorld>();
    EXPECT_EQ(world->count, 0);
    EXPECT_EQ(world->random_cursor, 0);
    for (int i = 0; i < world_cell_count; ++i) {
        // ASSERT stops at the first nonzero cell, so a bad world reports one cell instead of one
        // failure per cell.
        ASSERT_EQ(world->occupancy[i], 0) << "cell " << i;
        ASSERT_EQ(world->flow[i], 0) << "cell " << i;
    }
    EXPECT_EQ(draw_random_byte(*world), 41);
    EXPECT_EQ(draw_random_byte(*world), 35);
    EXPECT_EQ(draw_random_byte(*world), 190);
    EXPECT_EQ(draw_random_byte(*world), 132);
}

// After 256 draws the cursor is back at 0, so the 257th draw repeats entry 0 (41): the cursor
// wraps modulo 256.
TEST(ParticleWorld, DrawsWrapAroundAfter256Bytes) {
    auto world = std::make_unique<ParticleWorld>();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(draw_random_byte(*world), world->random_bytes[i]);
    EXPECT_EQ(world->random_cursor, 0);
    EXPECT_EQ(draw_random_byte(*world), 41);
}

// wrap_x and wrap_y fold any int16_t onto 0 to 639 and 0 to 479. For -641: C++ % truncates toward
// zero, so -641 % 640 = -1 and adding 640 gives 639, while -641 % 480 = -161 and adding 480 gives
// 319.
TEST(Wrap, FoldsEverySigned16BitValueIntoRange) {
    struct Case {
        int16_t in;
        int16_t x;
        int16_t y;
    };
    const Case cases[] = {
        {-1, 639, 479},   {0, 0, 0},         {-640, 0, 320},   {-641, 639, 319}, {640, 0, 160},
        {1279, 639, 319}, {32767, 127, 127}, {-32768, 512, 352}, {-480, 160, 0}, {480, 480, 0},
        {959, 319, 479},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_x(c.in), c.x) << "wrap_x(" << c.in << ")";
        EXPECT_EQ(wrap_y(c.in), c.y) << "wrap_y(" << c.in << ")";
    }
    // Every one of the 65,536 inputs is checked against a true modulo: adding the modulus before
    // the second % lifts the negative remainders that C++ gives for negative v into range.
    for (int v = -32768; v <= 32767; ++v) {
        const auto value = static_cast<int16_t>(v);
        ASSERT_EQ(wrap_x(value), ((v % 640) + 640) % 640) << v;
        ASSERT_EQ(wrap_y(value), ((v % 480) + 480) % 480) << v;
    }
}

// add_particle wraps the position, writes it and the four trailing values into the particle, gives
// it the next free slot (the count before the call), stores its address in slots and raises that
// cell's occupancy.
TEST(AddParticle, RegistersAtTheWrappedPosition) {
    struct Case {
        int16_t x, y;
        int16_t want_x, want_y;
    };
    const Case cases[] = {{-1, -1, 639, 479},         {640, 480, 0, 0},
                          {-640, 0, 0, 0},            {32767, 32767, 127, 127},
                          {-32768, -32768, 512, 352}, {100, 200, 100, 200}};
    for (const Case& c : cases) {
        // Each case gets a fresh TestWorld, so slot 0 and a count of 1 hold in every case.
        TestWorld t;
        Particle& p = t.pools->centre_pool[2][7];
        add_particle(*t.world, p, c.x, c.y, 1, 2, 3, 4);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(p.slot, 0);
        EXPECT_EQ(p.red, 1);
        EXPECT_EQ(p.green, 2);
        EXPECT_EQ(p.blue, 3);
        EXPECT_EQ(p.threshold, 4);
        EXPECT_EQ(t.world->slots[0], &p);
        EXPECT_EQ(t.world->count, 1);
        EXPECT_EQ(t.occupancy_at(c.want_x, c.want_y), 1);
    }
}

// A second particle on the same cell raises its occupancy to 2 and takes slot 1: slots follow call
// order, not cells.
TEST(AddParticle, StacksParticlesOnOneCellInConsecutiveSlots) {
    TestWorld t;
    Particle& a = t.add(10, 20);
    Particle& b = t.add(10, 20);
    EXPECT_EQ(t.occupancy_at(10, 20), 2);
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 1);
    EXPECT_EQ(t.world->slots[1], &b);
}

// With count at particle_table_size the call changes nothing: the particle keeps the values
// planted before it, count stays put and the cell stays empty.
TEST(AddParticle, IgnoresParticlesOnceTheTableIsFull) {
    TestWorld t;
    t.world->count = particle_table_size;
    Particle& p = t.pools->seed_pool[0];
    // The asserts below read this aggregate as slot -7, x 11 and red 13; values no call would
    // write make any write visible.
    p = Particle{-7, 11, 12, 13, 14, 15, 16};
    add_particle(*t.world, p, 5, 5, 1, 1, 1, 0);
    EXPECT_EQ(t.world->count, particle_table_size);
    EXPECT_EQ(p.slot, -7);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.red, 13);
    EXPECT_EQ(t.occupancy_at(5, 5), 0);
}
