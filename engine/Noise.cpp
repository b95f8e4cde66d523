// White and pink noise from a counter-based generator: each value a function of the seed, the channel and the frame.
//
// Pink noise is the sum of octave layers (after Voss and McCartney): layer k holds a uniform random value every 2^k
// frames and, unlike their held values, interpolates linearly between them, which rolls each layer off smoothly.
// A layer's spectrum is flat up to Rate / 2^(k+1) and falls beyond it, so the sum falls at 3.01 dB per octave over
// the layers' range; the six fastest layers carry gains fitted by least squares so that the line holds within
// ±0.2 dB up to 0.42 × Rate. Every layer is bounded, so the sum is too: its peak is known exactly (NoisePeak).
#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "CounterRandom.h"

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

// Where layer k's steps fall: staggered by the golden ratio of its step so that no two layers step together often.
uint64_t LayerOffset(int Layer) { return static_cast<uint64_t>(std::ldexp(0.6180339887498949, Layer)); }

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

// Adds layer Layer × Gain to Out, one straight piece between two random values at a time; each value is drawn
// once, as the end of one piece and the start of the next. Layer 0 takes a value every frame.
void AddLayer(uint64_t Key, int Layer, double Gain, uint64_t First, uint32_t Frames, double* Out)
{
    if (Layer == 0) {
        for (uint32_t I = 0; I < Frames; ++I)
            Out[I] += Gain * UniformOf(StreamValue(Key, First + I));
        return;
    }
    const uint64_t Step = uint64_t{1} << Layer;
    const double PerFrame = 1.0 / static_cast<double>(Step);
    const uint64_t Start = First + LayerOffset(Layer);
    uint64_t Index = Start >> Layer;
    double From = UniformOf(StreamValue(Key, Index));
    for (uint32_t I = 0; I < Frames; ++Index) {
        // Below 2^17: as 32-bit integers, the positions convert to doubles several at a time.
        const auto Position = static_cast<int32_t>((Start + I) & (Step - 1));
        const double To = UniformOf(StreamValue(Key, Index + 1));
        const double Slope = (To - From) * PerFrame;
        const auto Piece = static_cast<int32_t>(std::min<uint64_t>(Frames - I, Step - Position));
        double* const Piece0 = Out + I;
        for (int32_t J = 0; J < Piece; ++J)
            Piece0[J] += Gain * (From + Slope * static_cast<double>(Position + J));
        I += Piece;
        From = To;
    }
}

void PinkValues(const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames, double* Out)
{
    const int Layers = PinkLayers(Rate);
    const double Norm = PinkScale(Layers).Norm;
    std::fill(Out, Out + Frames, 0.0);
    for (int Layer = 0; Layer < Layers; ++Layer)
        AddLayer(LayerKey(Noise, Channel, Layer), Layer, Norm * LayerGain(Layer), First, Frames, Out);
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
    return Colour == TNoiseColour::White ? WhiteScale : PinkScale(PinkLayers(Rate)).Peak;
}

void NoiseValues(const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames, double* Out)
{
    if (Noise.Colour == TNoiseColour::White)
        WhiteValues(Noise, Channel, First, Frames, Out);
    else
        PinkValues(Noise, Rate, Channel, First, Frames, Out);
}
