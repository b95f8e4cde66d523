// Rendered audio for the signal tests: a signal of values per frame rendered at a steady amplitude into a PCM
// layout, and decoded back into samples.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Tone.h"
#include "ValueRender.h"

inline size_t FrameBytesOf(const TPCMFormat& Mode) { return static_cast<size_t>(Mode.Channels * Mode.Bits / 8); }

// Samples in memory order (channel 0, channel 1, ...), decoded from the little-endian layout.
inline std::vector<int32_t> DecodeSamples(const std::vector<uint8_t>& Bytes, int32_t Bits)
{
    const size_t Width = static_cast<size_t>(Bits / 8);
    std::vector<int32_t> Result;
    Result.reserve(Bytes.size() / Width);
    for (size_t At = 0; At + Width <= Bytes.size(); At += Width) {
        if (Bits == 8) {
            Result.push_back(Bytes[At] - 128);
            continue;
        }
        uint32_t Value = 0;
        for (size_t I = 0; I < Width; ++I)
            Value |= uint32_t{Bytes[At + I]} << (8 * I);
        const int Unused = 32 - Bits;
        Result.push_back(static_cast<int32_t>(Value << Unused) >> Unused);
    }
    return Result;
}

struct TSteadyRender {
    TPCMFormat Mode;
    double Level = -20;           // dB, both channels
    uint64_t First = 0;           // frame index of the first frame
    uint64_t Frames = 0;          // in all
    uint32_t BlockFrames = 4800;  // rendered a block at a time
    TDither Dither{};
};

// The bytes of Values at the level's amplitude, block after block.
inline std::vector<uint8_t> RenderSteadyBytes(const TChannelValues& Values, bool SameChannels, const TSteadyRender& How)
{
    const double Amp = Amplitude(How.Mode.Bits, How.Level);
    const TAmplitudeGlide Steady{Amp, Amp, Amp, Amp};
    std::vector<uint8_t> Bytes(How.Frames * FrameBytesOf(How.Mode));
    for (uint64_t Done = 0; Done < How.Frames; Done += How.BlockFrames) {
        const auto Frames = static_cast<uint32_t>(std::min<uint64_t>(How.BlockFrames, How.Frames - Done));
        RenderValues(Values, SameChannels, How.Mode, How.First + Done, Frames, Steady, How.Dither,
                     Bytes.data() + Done * FrameBytesOf(How.Mode));
    }
    return Bytes;
}

inline std::vector<int32_t> RenderSteady(const TChannelValues& Values, bool SameChannels, const TSteadyRender& How)
{
    return DecodeSamples(RenderSteadyBytes(Values, SameChannels, How), How.Mode.Bits);
}

// One channel of interleaved samples, as doubles.
inline std::vector<double> ChannelOf(const std::vector<int32_t>& Samples, int Channels, int Channel)
{
    std::vector<double> Result;
    Result.reserve(Samples.size() / static_cast<size_t>(Channels));
    for (size_t I = static_cast<size_t>(Channel); I < Samples.size(); I += static_cast<size_t>(Channels))
        Result.push_back(Samples[I]);
    return Result;
}
