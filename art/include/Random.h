// The program's one pseudo-random generator, shared by the random frequency and the background art.
#pragma once

#include <cstdint>

// Generator state; set only by the window before the art is generated and by the art's reseed.
extern uint32_t RandomSeed;

// Advances the state (× 134775813 + 1 mod 2^32) and returns an integer in [0, N); 0 for N = 0.
uint32_t RandomInt(uint32_t N);
