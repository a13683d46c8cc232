// The world's construction, random table, wrap rules and particle registration.
#include "world/particle_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

// Compares the first sixteen entries of the constructor's random table, and entries 248 to 255,
// which this test treats as its end, against fixed values, so any change to how the table is
// filled fails here.
TEST(RandomTable, StartsAndEndsWithTheKnownValues) {
    auto world = std::make_unique<ParticleWorld>();
    const uint8_t first[16] = {41, 35, 190, 132, 225, 108, 214, 174,
                               82, 144, 73, 241, 241, 187, 233, 235};
    const uint8_t last[8] = {212, 247, 74, 74, 208, 87, 104, 118};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world->random_bytes[i], first[i]) << "entry " << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(world->random_bytes[248 + i], last[i]) << "entry " << 248 + i;
}
