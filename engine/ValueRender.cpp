// Signals given as values per frame, scaled, rounded (dithered when asked) and stored in every PCM layout.
#include "ValueRender.h"

#include <algorithm>
#include <cstring>

#include "SampleCodec.h"

namespace {

constexpr uint32_t ChunkFrames = 1024;  // values computed at a time, kept in the cache

struct TChunk {
    uint64_t First;   // frame index of the chunk's first frame
    uint32_t Offset;  // its position in the block, frames
    uint32_t Frames;  // its length
    double PerFrame;  // 1 / the block's length in frames
};

// The block's amplitude at frame Offset + I, gliding from From to To over the block; steady when they are equal.
inline double GlideAt(double From, double To, const TChunk& Chunk, uint32_t I)
{
    return From == To ? From : From + (To - From) * (static_cast<double>(Chunk.Offset + I) * Chunk.PerFrame);
}

// A dithered sample stays within the width's codes: at full scale the dither could step past them.
template <int Bytes>
inline int32_t Dithered(double Value, double Dither)
{
    return std::clamp(RoundToSample(Value + Dither), -FullScale<Bytes>(), FullScale<Bytes>());
}

template <int Bytes, bool Add>
void StoreChannel(const double* Values, double From, double To, const TChunk& Chunk, int Channel, int Channels,
                  const TDither& Dither, uint8_t* Out)
{
    const size_t Stride = static_cast<size_t>(Bytes) * Channels;
    Out += static_cast<size_t>(Bytes) * Channel;
    for (uint32_t I = 0; I < Chunk.Frames; ++I, Out += Stride) {
        const double Value = Values[I] * GlideAt(From, To, Chunk, I);
        const int32_t Sample =
            Dither.On ? Dithered<Bytes>(Value, DitherAt(Dither.Seed, Channel, Chunk.First + I)) : RoundToSample(Value);
        if constexpr (Add)
            StoreSample<Bytes>(Out, AddSamples<Bytes>(LoadSample<Bytes>(Out), Sample));
        else
            StoreSample<Bytes>(Out, Sample);
    }
}

using TChannelStore = void (*)(const double*, double, double, const TChunk&, int, int, const TDither&, uint8_t*);

template <bool Add>
TChannelStore ChooseStore(int32_t Bits)
{
    switch (Bits) {
    case 8: return StoreChannel<1, Add>;
    case 16: return StoreChannel<2, Add>;
    case 24: return StoreChannel<3, Add>;
    case 32: return StoreChannel<4, Add>;
    default: return nullptr;
    }
}

}  // namespace

void RenderValues(const TChannelValues& Values, bool SameChannels, const TPCMFormat& Mode, uint64_t First,
                  uint32_t Frames, const TAmplitudeGlide& Glide, const TDither& Dither, void* Memory, bool Add)
{
    const TChannelStore Store = Add ? ChooseStore<true>(Mode.Bits) : ChooseStore<false>(Mode.Bits);
    const bool Stereo = Mode.Channels == 2;
    if (!Store || (Mode.Channels != 1 && !Stereo)) {
        const int64_t Bytes = int64_t{Mode.Channels} * Mode.Bits / 8 * Frames;
        if (Bytes > 0 && !Add)
            std::memset(Memory, 0, static_cast<size_t>(Bytes));
        return;
    }
    const TDither Applied{Dither.On && DithersWidth(Mode.Bits), Dither.Seed};
    const size_t FrameBytes = static_cast<size_t>(Mode.Channels) * (Mode.Bits / 8);
    double Values0[ChunkFrames];
    double Values1[ChunkFrames];
    for (uint32_t Offset = 0; Offset < Frames; Offset += ChunkFrames) {
        const TChunk Chunk{First + Offset, Offset, std::min(ChunkFrames, Frames - Offset), 1.0 / Frames};
        uint8_t* const Out = static_cast<uint8_t*>(Memory) + Offset * FrameBytes;
        Values(0, Chunk.First, Chunk.Frames, Values0);
        Store(Values0, Glide.From0, Glide.To0, Chunk, 0, Mode.Channels, Applied, Out);
        if (!Stereo)
            continue;
        if (!SameChannels)
            Values(1, Chunk.First, Chunk.Frames, Values1);
        Store(SameChannels ? Values0 : Values1, Glide.From1, Glide.To1, Chunk, 1, 2, Applied, Out);
    }
}
