// Linear congruential generator; the upper half of state × N picks the result.
#include "Random.h"

uint32_t RandomSeed = 0;

uint32_t RandomInt(uint32_t N)
{
    RandomSeed = RandomSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(RandomSeed) * N) >> 32);
}
