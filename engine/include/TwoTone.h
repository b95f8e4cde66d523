// Two sines at once, for intermodulation measurements: each rendered in closed form from the frame index, their
// amplitudes summing to the level's peak, so the sum never exceeds it.
#pragma once

#include <cstdint>

struct TTwoTone {
    double Frequency0 = 60;    // Hz, first tone
    double Frequency1 = 7000;  // Hz, second tone
    double Ratio = 4;          // amplitude of the first tone to the second's, above 0

    friend bool operator==(const TTwoTone&, const TTwoTone&) = default;
};

inline constexpr TTwoTone SmpteTwoTone{60, 7000, 4};     // SMPTE RP120: 60 Hz and 7 kHz at 4:1
inline constexpr TTwoTone CcifTwoTone{19000, 20000, 1};  // CCIF (ITU-R): 19 and 20 kHz at 1:1

// Amplitudes of the two tones as parts of the level's peak: Ratio / (Ratio + 1) and 1 / (Ratio + 1).
struct TTwoToneParts {
    double Part0;
    double Part1;
};
TTwoToneParts TwoToneParts(const TTwoTone& Tones);

// Both frequencies lie below the Nyquist frequency of Rate.
bool PlaysAt(const TTwoTone& Tones, int32_t Rate);

// The sum for frames First to First + Frames - 1 in units of the level's peak, into Out: sin(2π × frac(n × f / Rate))
// for each tone, the fraction taken in long double from the frame index n itself, never accumulated.
void TwoToneValues(const TTwoTone& Tones, int32_t Rate, uint64_t First, uint32_t Frames, double* Out);
