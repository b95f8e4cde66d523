// Samples of any PCM layout: the rounding of a value in sample units and the bytes of each width.
#pragma once

#include <cstdint>

// Nearest integer, halves to even: adding and removing 1.5 × 2^52 leaves exactly that in the default rounding
// mode, for any |Value| below 2^51 (samples stay within 2^31). A library call per sample would cost more.
inline int32_t RoundSample(double Value)
{
    constexpr double Shift = 6755399441055744.0;
    return static_cast<int32_t>((Value + Shift) - Shift);
}

// Little-endian two's complement; 8-bit samples are unsigned with 128 for zero.
template <int Bytes>
void PutSample(uint8_t* Out, int32_t Sample)
{
    if constexpr (Bytes == 1) {
        Out[0] = static_cast<uint8_t>(Sample + 128);
    } else {
        const auto Bits = static_cast<uint32_t>(Sample);
        for (int I = 0; I < Bytes; ++I)
            Out[I] = static_cast<uint8_t>(Bits >> (8 * I));
    }
}
