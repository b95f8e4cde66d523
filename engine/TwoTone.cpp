// Two sines in closed form from the frame index.
#include "TwoTone.h"

#include <cmath>

namespace {

constexpr long double TwoPiL = 6.283185307179586476925286766559005768L;

// The tone's angle at frame N in [0, 2π): N × Cycles (cycles per frame) reduced to its fraction in long double,
// whose 64 bits keep the fraction to 2^-33 of a turn for any frame a WAV file can hold.
double AngleAt(long double Cycles, uint64_t Frame)
{
    const long double Turns = static_cast<long double>(Frame) * Cycles;
    return static_cast<double>(TwoPiL * (Turns - std::floor(Turns)));
}

}  // namespace

TTwoToneParts TwoToneParts(const TTwoTone& Tones)
{
    const double Ratio = Tones.Ratio > 0 ? Tones.Ratio : 1;
    return {Ratio / (Ratio + 1), 1 / (Ratio + 1)};
}

bool PlaysAt(const TTwoTone& Tones, int32_t Rate)
{
    const double Nyquist = Rate / 2.0;
    return Tones.Frequency0 > 0 && Tones.Frequency1 > 0 && Tones.Frequency0 < Nyquist && Tones.Frequency1 < Nyquist;
}

void TwoToneValues(const TTwoTone& Tones, int32_t Rate, uint64_t First, uint32_t Frames, double* Out)
{
    const TTwoToneParts Parts = TwoToneParts(Tones);
    const long double Cycles0 = static_cast<long double>(Tones.Frequency0) / Rate;
    const long double Cycles1 = static_cast<long double>(Tones.Frequency1) / Rate;
    for (uint32_t I = 0; I < Frames; ++I) {
        const uint64_t Frame = First + I;
        Out[I] = Parts.Part0 * std::sin(AngleAt(Cycles0, Frame)) + Parts.Part1 * std::sin(AngleAt(Cycles1, Frame));
    }
}
