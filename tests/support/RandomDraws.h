// The shared random generator's seed after a number of draws, for tests that count what a drawing took from it.
#pragma once

#include <cstdint>

#include "Random.h"

// The seed that Draws draws leave behind, starting from Seed; RandomSeed is left there too.
inline uint32_t SeedAdvancedBy(uint32_t Seed, uint32_t Draws)
{
    RandomSeed = Seed;
    for (uint32_t I = 0; I < Draws; ++I)
        RandomInt(0);
    return RandomSeed;
}
