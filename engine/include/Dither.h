// TPDF dither: triangular noise of 2 LSB peak to peak added before rounding, from a counter-based generator, so
// that a sample's dither depends only on the seed, its channel and its frame.
#pragma once

#include <cstdint>

#include "FmtPCM.h"

struct TDither {
    bool On = false;
    uint64_t Seed = 0;
};

// Dither does not apply to 32-bit samples: their step lies far below any converter's own noise.
inline bool DithersWidth(int32_t Bits) { return Bits != 32; }

// The dither of a sample in LSB, in (-1, 1): the sum of two independent uniform values of (-1/2, 1/2).
double DitherAt(uint64_t Seed, int Channel, uint64_t Frame);
