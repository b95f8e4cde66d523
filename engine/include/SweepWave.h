// One pass of a sweep at a rate as exact functions of the frame index: the phase reduced to turns, the fades at
// its ends and the frequency. A frame's value never depends on the frames rendered before it.
#pragma once

#include <array>
#include <cstdint>

#include "Signal.h"

class TSweepWave {
public:
    TSweepWave(const TSweep& Sweep, int32_t Rate);

    uint64_t Frames() const { return FFrames; }

    // The phase at Frame in turns, reduced to [0, 1) with an error below 1e-11 turns at any frame of a pass; the
    // last frames are reduced the same way whether this frame comes first or after others.
    double Turns(uint64_t Frame);

    // The gain of the fades at Frame, from 0 to 1: a raised cosine to 0 over the last cycle of the end frequency,
    // since the last phase is not a whole turn; and over the first cycle of the start frequency for a channel whose
    // phase is shifted, which starts away from zero. Elsewhere 1: an unshifted pass starts at phase 0 by itself.
    double Fade(uint64_t Frame, bool Shifted) const
    {
        if (Frame >= FadeInFrames && Frame + FadeOutFrames < FFrames)
            return 1;
        return EdgeFade(Frame, Shifted);
    }

    // The instantaneous frequency at Frame, in Hz.
    double Frequency(uint64_t Frame) const;

private:
    // Frames that share one anchor: the phase at the anchor is reduced in long double, the frames after it add
    // a double increment of at most AnchorFrames × Nyquist / Rate turns, which keeps its error far below 1e-11.
    static constexpr uint64_t AnchorFrames = 128;

    void Anchor(uint64_t First);
    double EdgeFade(uint64_t Frame, bool Shifted) const;

    TSweep Sweep;
    int32_t Rate;
    uint64_t FFrames;
    uint64_t FadeInFrames;
    uint64_t FadeOutFrames;
    bool Log;
    // Log: turns(n) = Cycles × expm1(n × Growth). Linear: turns(n) = Linear × n + Square × n².
    long double Cycles = 0;
    long double Growth = 0;
    long double Linear = 0;
    long double Square = 0;
    std::array<double, AnchorFrames> Ramp{};  // log: expm1(j × Growth); linear: j
    uint64_t AnchorFirst = UINT64_MAX;
    double AnchorTurns = 0;  // reduced turns at the anchor
    double AnchorSlope = 0;  // what Ramp is scaled by after the anchor
    double SquareTurns = 0;  // linear: turns per frame², the increment's quadratic part
};
