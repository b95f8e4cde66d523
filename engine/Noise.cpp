// White and pink noise from a counter-based generator: each value a function of the seed, the channel and the frame.
//
// Pink noise is the sum of octave layers (after Voss and McCartney): layer k holds a uniform random value every 2^k
// frames and, unlike their held values, interpolates linearly between them, which rolls each layer off smoothly.
// A layer's spectrum is flat up to Rate / 2^(k+1) and falls beyond it, so the sum falls at 3.01 dB per octave over
// the layers' range; the six fastest layers carry gains fitted by least squares so that the line holds within
// ±0.2 dB up to 0.42 × Rate. Every layer is bounded, so the sum is too: its peak is known exactly (NoisePeak).
//
// Every layer steps at the multiples of its 2^k frames, so the sum of layers k and up is straight between multiples
// of 2^k. It is built from the slowest layer down: at each step of layer k, layer k's value plus the sum above it,
// which there is a value of the level above or the midpoint of two. That takes about two random values a frame, each
// 64-bit word giving two of them, instead of one value and one pass over the frames for each layer.
#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "CounterRandom.h"
#include "NoiseCopies.h"

namespace {

constexpr int MaxPinkLayers = 18;
constexpr double LowestPinkHz = 8;  // the slowest layer's corner lies just below this, its line from 4 times that

// Gains of the fastest layers (amplitude); the slower ones take 1. Fitted to the -3.01 dB/octave line between
// Rate / 4096 and 0.42 × Rate (the fit depends on Rate only through frequency / Rate).
constexpr std::array<double, 6> TopLayerGains{1.0726167016317019, 1.1239356515389591, 0.9746036140824276,
                                              1.0017307206518968, 0.9052430234290008, 0.9636279110799328};

constexpr double UnitSineMeanSquare = 0.5;  // a sine of peak 1
constexpr double UniformMeanSquare = 1.0 / 3;

double LayerGain(int Layer) { return Layer < int(TopLayerGains.size()) ? TopLayerGains[Layer] : 1.0; }

// Mean square of a linearly interpolated layer of M frames a step, over its M positions, per unit of the uniform
// values' mean square.
double LayerMeanSquare(int Layer)
{
    const double M = std::ldexp(1.0, Layer);
    return 1 / M + (M - 1) * (2 * M - 1) / (3 * M * M);
}

struct TPinkScale {
    double Norm;  // the factor that gives the sum a mean square of a unit sine's
    double Peak;  // the sum's bound after Norm
};

TPinkScale PinkScale(int Layers)
{
    double MeanSquare = 0;
    double GainSum = 0;
    for (int Layer = 0; Layer < Layers; ++Layer) {
        MeanSquare += LayerGain(Layer) * LayerGain(Layer) * LayerMeanSquare(Layer) * UniformMeanSquare;
        GainSum += LayerGain(Layer);
    }
    const double Norm = std::sqrt(UnitSineMeanSquare / MeanSquare);
    return {Norm, Norm * GainSum};
}

// PinkScale of every count of layers, computed once: the values of each block need it.
const TPinkScale& PinkScaleOf(int Layers)
{
    static const auto Scales = [] {
        std::array<TPinkScale, MaxPinkLayers + 1> All{};
        for (int Count = 1; Count <= MaxPinkLayers; ++Count)
            All[Count] = PinkScale(Count);
        return All;
    }();
    return Scales[Layers];
}

const double WhiteScale = std::sqrt(UnitSineMeanSquare / UniformMeanSquare);

uint64_t ChannelStream(const TNoise& Noise, int Channel) { return Noise.IndependentChannels ? Channel : 0; }

// Stream ids: a channel's layers are its own 64 streams (layer 0 is also white noise's).
uint64_t LayerKey(const TNoise& Noise, int Channel, int Layer)
{
    return StreamKey(Noise.Seed, ChannelStream(Noise, Channel) * 64 + Layer);
}

void WhiteValues(const TNoise& Noise, int Channel, uint64_t First, uint32_t Frames, double* Out)
{
    const uint64_t Key = LayerKey(Noise, Channel, 0);
    for (uint32_t I = 0; I < Frames; ++I)
        Out[I] = WhiteScale * UniformOf(StreamValue(Key, First + I));
}

// The hot loop gets a copy for processors with AVX-512 besides the plain one; the program picks one as it loads
// (NoiseCopyChosen) from a table that tests can reach, to compare the copies on one machine. The copies do the same
// integer and double arithmetic (no fused multiply-add: -ffp-contract=off), so the samples are the same on every
// processor. GCC on x86-64 only, whose arch levels both the attribute and the processor check know.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NOISE_WIDE_COPY 1
#else
#define NOISE_WIDE_COPY 0
#endif

constexpr uint32_t PinkChunkFrames = 2048;                    // frames built at a time, their levels kept in the cache
constexpr uint32_t LevelValuesMax = PinkChunkFrames / 2 + 2;  // the most steps of layer 1 and up that a chunk needs

// A 32-bit half of a random word as a uniform value of (-1, 1), symmetric about zero.
inline double UniformOfHalf(uint32_t Half)
{
    constexpr double Step = 1.0 / 2147483648.0;  // 2^-31
    return (static_cast<double>(static_cast<int32_t>(Half ^ 0x80000000u)) + 0.5) * Step;
}

// Gain × the uniform values Index First to First + Count - 1 of stream Key: value 2m is the low half of the stream's
// word m, value 2m + 1 its high half.
void Uniforms(uint64_t Key, double Gain, uint64_t First, uint32_t Count, double* Out)
{
    uint64_t Word = First >> 1;
    uint32_t I = 0;
    if (Count > 0 && (First & 1)) {
        Out[I++] = Gain * UniformOfHalf(static_cast<uint32_t>(StreamValue(Key, Word++) >> 32));
    }
    for (; I + 1 < Count; I += 2, ++Word) {
        const uint64_t Bits = StreamValue(Key, Word);
        Out[I] = Gain * UniformOfHalf(static_cast<uint32_t>(Bits));
        Out[I + 1] = Gain * UniformOfHalf(static_cast<uint32_t>(Bits >> 32));
    }
    if (I < Count)
        Out[I] = Gain * UniformOfHalf(static_cast<uint32_t>(StreamValue(Key, Word)));
}

// Words Index First to First + Count - 1 of stream Key. With AVX-512 the 64-bit multiplies go eight at a time.
[[gnu::always_inline]] inline void StreamWords(uint64_t Key, uint64_t First, uint32_t Count, uint64_t* Out)
{
    for (uint32_t I = 0; I < Count; ++I)
        Out[I] = StreamValue(Key, First + I);
}

// A level's values at its points First to First + Count - 1 (at most PinkChunkFrames): Gain × its own uniform values
// (Uniforms' order) plus the level above, given at its steps UpperFirst on (Upper), whose steps are twice as long: at
// an even point a step of the level above, at an odd one the midpoint of two. Inlined into each copy, so that each
// vectorizes for its own instruction set.
[[gnu::always_inline]] inline void LevelValuesBody(uint64_t Key, double Gain, const double* Upper, uint64_t UpperFirst,
                                                   uint64_t First, uint32_t Count, double* Out)
{
    if (Count == 0)
        return;
    uint64_t Words[PinkChunkFrames / 2 + 1];
    StreamWords(Key, First >> 1, static_cast<uint32_t>(((First + Count - 1) >> 1) - (First >> 1) + 1), Words);
    const double* Above = Upper + ((First >> 1) - UpperFirst);
    const uint64_t* Word = Words;
    uint32_t I = 0;
    if (First & 1) {
        Out[I++] = Gain * UniformOfHalf(static_cast<uint32_t>(*Word++ >> 32)) + 0.5 * (Above[0] + Above[1]);
        ++Above;
    }
    // Counted pairs, none of the arrays the same: the loop vectorizes.
    const uint32_t Pairs = (Count - I) / 2;
    double* __restrict const Pair = Out + I;
    const uint64_t* __restrict const PairWord = Word;
    const double* __restrict const PairAbove = Above;
    for (uint32_t M = 0; M < Pairs; ++M) {
        Pair[2 * M] = Gain * UniformOfHalf(static_cast<uint32_t>(PairWord[M])) + PairAbove[M];
        Pair[2 * M + 1] =
            Gain * UniformOfHalf(static_cast<uint32_t>(PairWord[M] >> 32)) + 0.5 * (PairAbove[M] + PairAbove[M + 1]);
    }
    I += 2 * Pairs;
    if (I < Count)
        Out[I] = Gain * UniformOfHalf(static_cast<uint32_t>(Word[Pairs])) + Above[Pairs];
}

using TLevelValues = void (*)(uint64_t Key, double Gain, const double* Upper, uint64_t UpperFirst, uint64_t First,
                              uint32_t Count, double* Out);

void LevelValuesPlain(uint64_t Key, double Gain, const double* Upper, uint64_t UpperFirst, uint64_t First,
                      uint32_t Count, double* Out)
{
    LevelValuesBody(Key, Gain, Upper, UpperFirst, First, Count, Out);
}

#if NOISE_WIDE_COPY
[[gnu::target("arch=x86-64-v4")]] void LevelValuesAvx512(uint64_t Key, double Gain, const double* Upper,
                                                         uint64_t UpperFirst, uint64_t First, uint32_t Count,
                                                         double* Out)
{
    LevelValuesBody(Key, Gain, Upper, UpperFirst, First, Count, Out);
}
#endif

TLevelValues LevelValuesOf(TNoiseCopy Copy)
{
#if NOISE_WIDE_COPY
    if (Copy == TNoiseCopy::Avx512)
        return LevelValuesAvx512;
#endif
    (void)Copy;
    return LevelValuesPlain;
}

struct TPinkLayers {
    TLevelValues LevelValues;
    int Count;
    std::array<uint64_t, MaxPinkLayers> Keys;
    std::array<double, MaxPinkLayers> Gains;  // with the norm
};

// Frames First to First + Frames - 1 (at most PinkChunkFrames), slowest layer first.
void PinkChunk(const TPinkLayers& Layers, uint64_t First, uint32_t Frames, double* Out)
{
    // The steps of each level that the chunk needs: those of the level below and one past them.
    std::array<uint64_t, MaxPinkLayers> From{First};
    std::array<uint32_t, MaxPinkLayers> Steps{Frames};
    for (int Layer = 1; Layer < Layers.Count; ++Layer) {
        From[Layer] = From[Layer - 1] >> 1;
        Steps[Layer] = static_cast<uint32_t>(((From[Layer - 1] + Steps[Layer - 1]) >> 1) - From[Layer] + 1);
    }
    double Buffers[2][LevelValuesMax];
    double* Upper = Buffers[0];
    double* Level = Buffers[1];
    const int Top = Layers.Count - 1;
    Uniforms(Layers.Keys[Top], Layers.Gains[Top], From[Top], Steps[Top], Upper);
    for (int Layer = Top - 1; Layer >= 1; --Layer) {
        Layers.LevelValues(Layers.Keys[Layer], Layers.Gains[Layer], Upper, From[Layer + 1], From[Layer], Steps[Layer],
                           Level);
        std::swap(Upper, Level);
    }
    Layers.LevelValues(Layers.Keys[0], Layers.Gains[0], Upper, From[1], First, Frames, Out);
}

void PinkValues(TNoiseCopy Copy, const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames,
                double* Out)
{
    TPinkLayers Layers{LevelValuesOf(Copy), PinkLayers(Rate), {}, {}};
    const double Norm = PinkScaleOf(Layers.Count).Norm;
    for (int Layer = 0; Layer < Layers.Count; ++Layer) {
        Layers.Keys[Layer] = LayerKey(Noise, Channel, Layer);
        Layers.Gains[Layer] = Norm * LayerGain(Layer);
    }
    for (uint32_t Done = 0; Done < Frames; Done += PinkChunkFrames)
        PinkChunk(Layers, First + Done, std::min(PinkChunkFrames, Frames - Done), Out + Done);
}

}  // namespace

double NoiseLevelMax(TNoiseColour Colour)
{
    return Colour == TNoiseColour::White ? WhiteNoiseLevelMax : PinkNoiseLevelMax;
}

int PinkLayers(int32_t Rate)
{
    const int Needed = static_cast<int>(std::ceil(std::log2(std::max(Rate, 1) / LowestPinkHz))) + 1;
    return std::clamp(Needed, static_cast<int>(TopLayerGains.size()), MaxPinkLayers);
}

double NoisePeak(TNoiseColour Colour, int32_t Rate)
{
    return Colour == TNoiseColour::White ? WhiteScale : PinkScaleOf(PinkLayers(Rate)).Peak;
}

std::vector<TNoiseCopy> NoiseCopiesBuilt()
{
    if (NOISE_WIDE_COPY)
        return {TNoiseCopy::Plain, TNoiseCopy::Avx512};
    return {TNoiseCopy::Plain};
}

bool NoiseCopyRunsHere(TNoiseCopy Copy)
{
#if NOISE_WIDE_COPY
    if (Copy == TNoiseCopy::Avx512) {
        __builtin_cpu_init();  // the check may run before the run-time's own start-up has filled its table
        return __builtin_cpu_supports("x86-64-v4");
    }
#endif
    return Copy == TNoiseCopy::Plain;
}

TNoiseCopy NoiseCopyChosen()
{
    static const TNoiseCopy Chosen = NoiseCopyRunsHere(TNoiseCopy::Avx512) ? TNoiseCopy::Avx512 : TNoiseCopy::Plain;
    return Chosen;
}

void NoiseValuesOfCopy(TNoiseCopy Copy, const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames,
                       double* Out)
{
    if (Noise.Colour == TNoiseColour::White)
        WhiteValues(Noise, Channel, First, Frames, Out);
    else
        PinkValues(Copy, Noise, Rate, Channel, First, Frames, Out);
}

void NoiseValues(const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames, double* Out)
{
    NoiseValuesOfCopy(NoiseCopyChosen(), Noise, Rate, Channel, First, Frames, Out);
}
