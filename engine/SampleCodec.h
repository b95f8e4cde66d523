// PCM samples of every width: rounding a value to a sample, and storing and loading it little-endian.
#pragma once

#include <algorithm>
#include <cstdint>

// Nearest integer, halves to even: adding and removing 1.5 × 2^52 leaves exactly that in the default rounding
// mode, for any |Value| below 2^51 (samples stay within 2^31). A library call per sample would cost more.
inline int32_t RoundToSample(double Value)
{
    constexpr double Shift = 6755399441055744.0;
    return static_cast<int32_t>((Value + Shift) - Shift);
}

// Little-endian two's complement; 8-bit samples are unsigned with 128 for zero.
template <int Bytes>
void StoreSample(uint8_t* Out, int32_t Sample)
{
    if constexpr (Bytes == 1) {
        Out[0] = static_cast<uint8_t>(Sample + 128);
    } else {
        const auto Bits = static_cast<uint32_t>(Sample);
        for (int I = 0; I < Bytes; ++I)
            Out[I] = static_cast<uint8_t>(Bits >> (8 * I));
    }
}

template <int Bytes>
int32_t LoadSample(const uint8_t* In)
{
    if constexpr (Bytes == 1) {
        return int32_t{In[0]} - 128;
    } else {
        uint32_t Bits = 0;
        for (int I = 0; I < Bytes; ++I)
            Bits |= uint32_t{In[I]} << (8 * I);
        constexpr int Unused = 32 - 8 * Bytes;
        return static_cast<int32_t>(Bits << Unused) >> Unused;
    }
}

// The largest sample of a width; the most negative is its negation, as the renderers never go below it.
template <int Bytes>
constexpr int32_t FullScale()
{
    return static_cast<int32_t>((uint32_t{1} << (8 * Bytes - 1)) - 1);
}

// Two samples added, kept within the width.
template <int Bytes>
int32_t AddSamples(int32_t A, int32_t B)
{
    const int64_t Sum = int64_t{A} + B;
    return static_cast<int32_t>(std::clamp<int64_t>(Sum, -FullScale<Bytes>(), FullScale<Bytes>()));
}
