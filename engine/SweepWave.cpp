// One pass of a sweep as exact functions of the frame index: long double at anchors, double between them.
#include "SweepWave.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double HalfPi = 1.5707963267948966;

// A fade over the cycle of Frequency at Rate: at least two frames, at most half the pass.
uint64_t CycleFrames(double Frequency, int32_t Rate, uint64_t Frames)
{
    // Frames per cycle, rounded: 48000 Hz at 1000 Hz gives 48; a frequency of 0 gives an infinite
    // value, which falls back to 2.
    const double Cycle = std::nearbyint(Rate / std::abs(Frequency));
    const uint64_t Wanted = std::isfinite(Cycle) && Cycle > 2 ? static_cast<uint64_t>(Cycle) : 2;
    // Each fade takes at most half the pass; a pass of one frame still gets 1, so EdgeFade never
    // divides by zero.
    return std::max<uint64_t>(1, std::min(Wanted, Frames / 2));
}

}  // namespace

TSweepWave::TSweepWave(const TSweep& Sweep, int32_t Rate)
    : Sweep(Sweep), Rate(Rate), FFrames(SweepFrames(Sweep, Rate)), FadeInFrames(CycleFrames(Sweep.From, Rate, FFrames)),
      FadeOutFrames(CycleFrames(Sweep.To, Rate, FFrames))
{
    const long double L = SyncLogRate(Sweep);
    Log = L != 0;
    if (Log) {
        Cycles = Sweep.From * L;  // a whole number
        // Log sweep: the turns at frame N are Cycles × expm1(N × Growth), and Ramp holds expm1 for
        // each offset within an anchor block.
        Growth = 1 / (L * Rate);
        for (uint64_t J = 0; J < AnchorFrames; ++J)
            Ramp[J] = static_cast<double>(std::expm1(J * Growth));
    } else {
        const long double R = Rate;
        Linear = Sweep.From / R;
        // Linear sweep: the turns at frame N are Linear × N + Square × N², whose slope moves from
        // From / Rate to To / Rate over Seconds.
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
        // expm1 of a sum splits into these turns plus (Cycles + these turns) × expm1(J × Growth),
        // so Turns needs only the slope and Ramp[J].
        Turns = Cycles * std::expm1(N * Growth);
        AnchorSlope = static_cast<double>(Cycles + Turns);  // turns per unit of expm1 from here on
    } else {
        // The turns at N + J expand to these turns + slope × J + Square × J².
        Turns = (Linear + Square * N) * N;
        AnchorSlope = static_cast<double>(Linear + 2 * Square * N);  // turns per frame here
    }
    // Only the fraction is kept, so the double sum in Turns stays small; whole turns leave the
    // sine unchanged.
    AnchorTurns = static_cast<double>(Turns - std::floor(Turns));
    AnchorFirst = First;
}

double TSweepWave::Turns(uint64_t Frame)
{
    // Anchors fall on multiples of AnchorFrames, so J always indexes within Ramp.
    const uint64_t First = Frame - Frame % AnchorFrames;
    if (First != AnchorFirst)
        Anchor(First);
    const uint64_t J = Frame - First;
    const double Turns = AnchorTurns + (AnchorSlope * Ramp[J] + SquareTurns * static_cast<double>(J * J));
    return Turns - std::floor(Turns);
}

double TSweepWave::EdgeFade(uint64_t Frame, bool Shifted) const
{
    double Gain = 1;
    if (Frame >= FFrames)
        return 0;
    // Left counts the frames after this one, so the last frame gets sin²(0) = 0; with
    // FadeOutFrames 4 and Left 2, the gain is sin²(π/4) = 0.5.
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
