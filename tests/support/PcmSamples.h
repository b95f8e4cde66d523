// PCM bytes read back as samples: every width, little-endian, 8-bit unsigned with 128 for zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Samples in memory order (channel 0, channel 1, ...).
template <typename TByte>
std::vector<int32_t> PcmSamples(const std::vector<TByte>& Bytes, int32_t Bits)
{
    const size_t Width = static_cast<size_t>(Bits / 8);
    std::vector<int32_t> Result;
    Result.reserve(Bytes.size() / Width);
    for (size_t At = 0; At + Width <= Bytes.size(); At += Width) {
        if (Bits == 8) {
            Result.push_back(static_cast<uint8_t>(Bytes[At]) - 128);
            continue;
        }
        uint32_t Value = 0;
        for (size_t I = 0; I < Width; ++I)
            Value |= uint32_t{static_cast<uint8_t>(Bytes[At + I])} << (8 * I);
        const int Unused = 32 - Bits;
        Result.push_back(static_cast<int32_t>(Value << Unused) >> Unused);
    }
    return Result;
}

// Channel Channel of interleaved samples.
inline std::vector<int32_t> ChannelOf(const std::vector<int32_t>& Samples, int32_t Channels, int32_t Channel)
{
    std::vector<int32_t> Result;
    for (size_t At = static_cast<size_t>(Channel); At < Samples.size(); At += static_cast<size_t>(Channels))
        Result.push_back(Samples[At]);
    return Result;
}
