// White and pink noise as functions of a seed and the frame index: the same samples in one piece, buffer by buffer
// and on any number of cores. Levels follow the tone's law: noise at level L has the RMS of the tone at level L.
#pragma once

#include <cstdint>

enum class TNoiseColour { White, Pink };

struct TNoise {
    TNoiseColour Colour = TNoiseColour::Pink;
    uint64_t Seed = 0;
    bool IndependentChannels = false;  // false: both channels carry the same noise, a mono source on two speakers
};

// The highest level each noise is offered at, in dB of the tone's law, 8 to 32 bits, with dither or without: its
// peak bound (NoisePeak) stays below full scale less the dither's 1 LSB and the rounding there. White noise is
// uniform, its peak √3 times its RMS; pink noise is a sum of up to 18 bounded layers, its peak at most 8.8 times
// its RMS (the sum of the layers' peaks), though such peaks are extremely rare.
inline constexpr double WhiteNoiseLevelMax = -2;
inline constexpr double PinkNoiseLevelMax = -16;
double NoiseLevelMax(TNoiseColour Colour);

// The largest magnitude a noise at Rate can take, in units of the tone's peak at the same level (a noise of
// amplitude A has RMS A/√2 and never exceeds NoisePeak × A).
double NoisePeak(TNoiseColour Colour, int32_t Rate);

// Channel's noise for frames First to First + Frames - 1, in units of the tone's peak (RMS 1/√2), into Out. Channel 1
// takes channel 0's noise unless the channels are independent.
void NoiseValues(const TNoise& Noise, int32_t Rate, int Channel, uint64_t First, uint32_t Frames, double* Out);

// The number of octave layers pink noise sums at Rate: 4 × Rate / 2^(layers - 1) is about the lowest frequency
// that still falls at 3.01 dB per octave (23 Hz at 48 kHz); below the slowest layer's corner, Rate / 2^(layers - 1),
// the noise is flat, so that little of its power lies where no speaker plays it.
int PinkLayers(int32_t Rate);
