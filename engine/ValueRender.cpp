// Signals given as values per frame, scaled, rounded (dithered when asked) and stored in every PCM layout.
#include "ValueRender.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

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

// One channel's samples of a chunk: its values times the gliding amplitude, rounded, dithered when asked.
template <int Bytes>
void ChannelSamples(const double* Values, double From, double To, const TChunk& Chunk, int Channel,
                    const TDither& Dither, int32_t* Samples)
{
    const uint32_t Frames = Chunk.Frames;  // a local count: the samples' stores cannot change it, so loops vectorize
    if (Dither.On) {
        for (uint32_t I = 0; I < Frames; ++I)
            Samples[I] = Dithered<Bytes>(Values[I] * GlideAt(From, To, Chunk, I),
                                         DitherAt(Dither.Seed, Channel, Chunk.First + I));
    } else if (From == To) {
        for (uint32_t I = 0; I < Frames; ++I)
            Samples[I] = RoundToSample(Values[I] * From);
    } else {
        for (uint32_t I = 0; I < Frames; ++I)
            Samples[I] = RoundToSample(Values[I] * GlideAt(From, To, Chunk, I));
    }
}

// A chunk's samples, one array a channel, into the frames at Out. With Add, added to the samples there.
template <int Bytes, bool Add>
void StoreFrames(const int32_t* const* Samples, int Channels, uint32_t Frames, uint8_t* Out)
{
    for (uint32_t I = 0; I < Frames; ++I)
        for (int Channel = 0; Channel < Channels; ++Channel, Out += Bytes) {
            if constexpr (Add)
                StoreSample<Bytes>(Out, AddSamples<Bytes>(LoadSample<Bytes>(Out), Samples[Channel][I]));
            else
                StoreSample<Bytes>(Out, Samples[Channel][I]);
        }
}

inline uint64_t Low24(int32_t Sample) { return static_cast<uint32_t>(Sample) & 0xFFFFFFu; }

// Eight 24-bit samples in 24 bytes: three little-endian words.
inline void StoreEight24(uint64_t S0, uint64_t S1, uint64_t S2, uint64_t S3, uint64_t S4, uint64_t S5, uint64_t S6,
                         uint64_t S7, uint8_t* Out)
{
    // Word by word: an array of them copied at once is read back across the words' own stores, which stalls.
    const uint64_t Word0 = S0 | S1 << 24 | S2 << 48;
    const uint64_t Word1 = S2 >> 16 | S3 << 8 | S4 << 32 | S5 << 56;
    const uint64_t Word2 = S5 >> 8 | S6 << 16 | S7 << 40;
    std::memcpy(Out, &Word0, 8);
    std::memcpy(Out + 8, &Word1, 8);
    std::memcpy(Out + 16, &Word2, 8);
}

// 24-bit frames, the layout of most renders to a file: eight samples at a time packed into three words, stored whole
// on a little-endian processor; the frames that are left over go byte by byte.
template <int Channels>
void StorePacked24(const int32_t* const* Samples, uint32_t Frames, uint8_t* Out)
{
    constexpr uint32_t GroupFrames = 8 / Channels;
    const uint32_t Grouped = Frames / GroupFrames * GroupFrames;
    for (uint32_t Frame = 0; Frame < Grouped; Frame += GroupFrames) {
        uint8_t* const At = Out + Frame * 3 * Channels;
        if constexpr (Channels == 2) {
            const int32_t* const L = Samples[0] + Frame;
            const int32_t* const R = Samples[1] + Frame;
            StoreEight24(Low24(L[0]), Low24(R[0]), Low24(L[1]), Low24(R[1]), Low24(L[2]), Low24(R[2]), Low24(L[3]),
                         Low24(R[3]), At);
        } else {
            const int32_t* const S = Samples[0] + Frame;
            StoreEight24(Low24(S[0]), Low24(S[1]), Low24(S[2]), Low24(S[3]), Low24(S[4]), Low24(S[5]), Low24(S[6]),
                         Low24(S[7]), At);
        }
    }
    const int32_t* const Rest[2] = {Samples[0] + Grouped, Samples[Channels - 1] + Grouped};
    StoreFrames<3, false>(Rest, Channels, Frames - Grouped, Out + Grouped * 3 * Channels);
}

using TFrameStore = void (*)(const int32_t* const*, int, uint32_t, uint8_t*);

template <int Bytes, bool Add>
TFrameStore FrameStore(int Channels)
{
    if constexpr (Bytes == 3 && !Add && std::endian::native == std::endian::little)
        return Channels == 2 ? [](const int32_t* const* Samples, int, uint32_t Frames,
                                  uint8_t* Out) { StorePacked24<2>(Samples, Frames, Out); }
                             : [](const int32_t* const* Samples, int, uint32_t Frames, uint8_t* Out) {
                                   StorePacked24<1>(Samples, Frames, Out);
                               };
    return StoreFrames<Bytes, Add>;
}

using TSamplesOf = void (*)(const double*, double, double, const TChunk&, int, const TDither&, int32_t*);

// How a chunk of one width turns to samples and is stored.
struct TChunkStore {
    TSamplesOf Samples = nullptr;
    TFrameStore Frames = nullptr;
};

template <int Bytes>
TChunkStore ChunkStore(int Channels, bool Add)
{
    return {ChannelSamples<Bytes>, Add ? FrameStore<Bytes, true>(Channels) : FrameStore<Bytes, false>(Channels)};
}

TChunkStore ChooseStore(int32_t Bits, int Channels, bool Add)
{
    switch (Bits) {
    case 8: return ChunkStore<1>(Channels, Add);
    case 16: return ChunkStore<2>(Channels, Add);
    case 24: return ChunkStore<3>(Channels, Add);
    case 32: return ChunkStore<4>(Channels, Add);
    default: return {};
    }
}

}  // namespace

void RenderValues(const TChannelValues& Values, bool SameChannels, const TPCMFormat& Mode, uint64_t First,
                  uint32_t Frames, const TAmplitudeGlide& Glide, const TDither& Dither, void* Memory, bool Add)
{
    const bool Stereo = Mode.Channels == 2;
    const TChunkStore Store = ChooseStore(Mode.Bits, Mode.Channels, Add);
    if (!Store.Samples || (Mode.Channels != 1 && !Stereo)) {
        const int64_t Bytes = int64_t{Mode.Channels} * Mode.Bits / 8 * Frames;
        if (Bytes > 0 && !Add)
            std::memset(Memory, 0, static_cast<size_t>(Bytes));
        return;
    }
    const TDither Applied{Dither.On && DithersWidth(Mode.Bits), Dither.Seed};
    // Both channels' samples are one when their values and amplitudes are, and no dither tells them apart.
    const bool SameSamples = SameChannels && !Applied.On && Glide.From0 == Glide.From1 && Glide.To0 == Glide.To1;
    const size_t FrameBytes = static_cast<size_t>(Mode.Channels) * (Mode.Bits / 8);
    double Values0[ChunkFrames];
    double Values1[ChunkFrames];
    int32_t Samples0[ChunkFrames];
    int32_t Samples1[ChunkFrames];
    const int32_t* const Samples[2] = {Samples0, SameSamples ? Samples0 : Samples1};
    for (uint32_t Offset = 0; Offset < Frames; Offset += ChunkFrames) {
        const TChunk Chunk{First + Offset, Offset, std::min(ChunkFrames, Frames - Offset), 1.0 / Frames};
        Values(0, Chunk.First, Chunk.Frames, Values0);
        Store.Samples(Values0, Glide.From0, Glide.To0, Chunk, 0, Applied, Samples0);
        if (Stereo && !SameSamples) {
            if (!SameChannels)
                Values(1, Chunk.First, Chunk.Frames, Values1);
            Store.Samples(SameChannels ? Values0 : Values1, Glide.From1, Glide.To1, Chunk, 1, Applied, Samples1);
        }
        Store.Frames(Samples, Mode.Channels, Chunk.Frames, static_cast<uint8_t*>(Memory) + Offset * FrameBytes);
    }
}
