// The copies of the pink noise's hot loop, one per instruction set, and the one the program chose as it loaded: the
// table the choice is made from, so that tests compare the copies on one machine.
#pragma once

#include <cstdint>
#include <vector>

#include "Noise.h"

enum class TNoiseCopy { Plain, Avx512 };

// The copies this build holds: the plain one always, the AVX-512 one where the compiler makes it (GCC on x86-64).
std::vector<TNoiseCopy> NoiseCopiesBuilt();

// This processor can run Copy.
bool NoiseCopyRunsHere(TNoiseCopy Copy);

// The copy NoiseValues uses: the AVX-512 one where it is built and runs, else the plain one.
TNoiseCopy NoiseCopyChosen();

// NoiseValues through Copy, which must run here (NoiseCopyRunsHere).
void NoiseValuesOfCopy(TNoiseCopy Copy, const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames,
                       double* Out);
