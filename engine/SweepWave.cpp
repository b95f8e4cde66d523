// One pass of a sweep as exact functions of the frame index: long double at anchors, double between them.
#include "SweepWave.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HalfPi = 1.5707963267948966;

// A fade over one cycle of Frequency, and never shorter than this: over one cycle of 20 kHz a fade would be a few
// frames, abrupt enough to splash across the spectrum (60 dB below the sweep, seen on a spectrogram).
constexpr double ShortestFade = 0.01;  // s

// A fade's frames at Rate: one cycle of Frequency or ShortestFade, the longer; at most half the pass.
uint64_t FadeFrames(double Frequency, int32_t Rate, uint64_t Frames)
{
    const double Cycle = std::nearbyint(std::max(Rate / std::abs(Frequency), Rate * ShortestFade));
    const uint64_t Wanted = std::isfinite(Cycle) && Cycle > 2 ? static_cast<uint64_t>(Cycle) : 2;
    return std::max<uint64_t>(1, std::min(Wanted, Frames / 2));
}

}  // namespace

TSweepWave::TSweepWave(const TSweep& Sweep, int32_t Rate)
    : Sweep(Sweep), Rate(Rate), FFrames(SweepFrames(Sweep, Rate)), FadeInFrames(FadeFrames(Sweep.From, Rate, FFrames)),
      FadeOutFrames(FadeFrames(Sweep.To, Rate, FFrames))
{
    const long double L = SyncLogRate(Sweep);
    Log = L != 0;
    if (Log) {
        Cycles = Sweep.From * L;  // a whole number
        Growth = 1 / (L * Rate);
        // expm1((j + 1)·g) = expm1(j·g) + (1 + expm1(j·g))·expm1(g): one library call instead of one a frame; the
        // long-double steps lose less than 1e-17 over an anchor.
        const long double Step = std::expm1(Growth);
        long double Rise = 0;
        for (uint64_t J = 0; J < AnchorFrames; ++J) {
            Ramp[J] = static_cast<double>(Rise);
            Rise += (1 + Rise) * Step;
        }
    } else {
        const long double R = Rate;
        Linear = Sweep.From / R;
        Square = (static_cast<long double>(Sweep.To) - Sweep.From) / (2 * Sweep.Seconds * R * R);
        SquareTurns = static_cast<double>(Square);
        for (uint64_t J = 0; J < AnchorFrames; ++J)
            Ramp[J] = static_cast<double>(J);
    }
}

void TSweepWave::Anchor(uint64_t First)
{
    const long double N = First;
    long double Turns;
    if (Log) {
        Turns = Cycles * std::expm1(N * Growth);
        AnchorSlope = static_cast<double>(Cycles + Turns);  // turns per unit of expm1 from here on
    } else {
        Turns = (Linear + Square * N) * N;
        AnchorSlope = static_cast<double>(Linear + 2 * Square * N);  // turns per frame here
    }
    AnchorTurns = static_cast<double>(Turns - std::floor(Turns));
    AnchorFirst = First;
}

double TSweepWave::EdgeFade(uint64_t Frame, bool Shifted) const
{
    double Gain = 1;
    if (Frame >= FFrames)
        return 0;
    const uint64_t Left = FFrames - 1 - Frame;
    if (Left < FadeOutFrames) {
        const double Sine = std::sin(HalfPi * static_cast<double>(Left) / static_cast<double>(FadeOutFrames));
        Gain *= Sine * Sine;
    }
    if (Shifted && Frame < FadeInFrames) {
        const double Sine = std::sin(HalfPi * static_cast<double>(Frame) / static_cast<double>(FadeInFrames));
        Gain *= Sine * Sine;
    }
    return Gain;
}

double TSweepWave::Frequency(uint64_t Frame) const
{
    return SweepFrequencyAt(Sweep, static_cast<double>(Frame) / Rate);
}
