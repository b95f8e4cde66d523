// A tone as a value: what the renderer needs to know of it, the ranges of its parameters, and the arithmetic
// that turns levels and frequencies into samples.
#pragma once

#include <cstdint>

#include "FmtPCM.h"

struct TValueRange {
    long double Min;
    long double Max;
};

inline constexpr TValueRange FrequencyRange{0.000001L, 100000.0L};   // Hz
inline constexpr TValueRange LevelRange{-114.0L, 0.0L};              // dB
inline constexpr TValueRange LatencyRange{0.05L, 0.25L};             // s, one buffer
inline constexpr TValueRange PreBufferRange{0.5L, 2.0L};             // s, whole ring
inline constexpr TValueRange SweepSecondsRange{0.001L, 1000000.0L};  // s, one pass of a sweep

// The tone and the mode it is rendered in.
struct TTone {
    TPCMFormat Mode;
    double Frequency = 1000;  // Hz
    double Level0 = -12;      // dB, channel 0 (left)
    double Level1 = -12;      // dB, channel 1 (right)
    double PhaseDif = 0;      // rad, channel 1 ahead of channel 0; unused in mono
    double PhaseOffset = 0;   // rad, both channels
};

// Where a block of audio ended, so that the next block continues it without a seam.
struct TRenderState {
    double Phase = 0;     // rad, running oscillator phase
    double PhaseInc = 0;  // rad per frame
    double Amp0 = 0;      // sample units, channel 0 peak
    double Amp1 = 0;      // sample units, channel 1 peak
    double Phase0 = 0;    // rad, channel 0 shift
    double Phase1 = 0;    // rad, channel 1 shift
};

// The level whose amplitude is the mean of the two channel amplitudes, in dB.
double CombineLevels(double A, double B);

// 2π × Frequency / Rate, radians per frame.
double PhaseIncrement(int32_t Rate, double Frequency);

// Peak sample value of a level: 2^(Level/6) × (2^(Bits-1) - 1).
double Amplitude(int32_t Bits, double Level);

// A mono output plays one channel: the levels are linked at their combined level, and there is no phase
// difference. The window and the command line both keep to it when a mono mode plays.
inline bool LinksChannels(const TPCMFormat& Mode) { return Mode.Channels == 1; }
