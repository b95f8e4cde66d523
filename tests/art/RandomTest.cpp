// The shared generator: its sequence from seed 0 and the empty range.
#include <gtest/gtest.h>

#include <cstdint>

#include "Random.h"

namespace {

struct TDraw {
    uint32_t State;  // RandomSeed after the draw
    uint32_t Value;  // RandomInt(1000)
};

// Worked out apart from the code: state × 134775813 + 1 mod 2^32, value = state × 1000 div 2^32.
constexpr TDraw FirstDrawsFromZero[] = {
    {1u, 0},
    {134775814u, 31},
    {3698175007u, 861},
    {870078620u, 202},
    {1172187917u, 272},
    {2884733762u, 671},
    {1368768587u, 318},
    {694906232u, 161},
};

TEST(RandomTest, FirstDrawsFromSeedZero)
{
    RandomSeed = 0;
    for (const TDraw& Draw : FirstDrawsFromZero) {
        EXPECT_EQ(RandomInt(1000), Draw.Value);
        EXPECT_EQ(RandomSeed, Draw.State);
    }
}

TEST(RandomTest, EmptyRangeGivesZeroAndStillAdvances)
{
    RandomSeed = 0;
    EXPECT_EQ(RandomInt(0), 0u);
    EXPECT_EQ(RandomSeed, 1u);
    EXPECT_EQ(RandomInt(0), 0u);
    EXPECT_EQ(RandomSeed, 134775814u);
}

TEST(RandomTest, FullRangeTakesUpperHalfOfProduct)
{
    RandomSeed = 2;  // next state 269551627
    EXPECT_EQ(RandomInt(UINT32_MAX), 269551626u);
}

}  // namespace
