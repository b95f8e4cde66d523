// Rendering of signals given as values per frame (noise, two tones): the values times gliding amplitudes, rounded,
// dithered when asked, in every PCM layout.
#pragma once

#include <cstdint>
#include <functional>

#include "Dither.h"
#include "FmtPCM.h"

// Amplitudes in sample units at a block's first frame and after its last, channel 0 and 1: the block glides
// linearly between them, as the tone's blocks do.
struct TAmplitudeGlide {
    double From0 = 0;
    double To0 = 0;
    double From1 = 0;
    double To1 = 0;
};

// A signal's values for one channel (0 or 1) in units of its amplitude, frames First to First + Frames - 1, into Out.
using TChannelValues = std::function<void(int Channel, uint64_t First, uint32_t Frames, double* Out)>;

// Renders Frames frames from frame First in Mode's layout into Memory. SameChannels: channel 1's values are
// channel 0's, computed once. With Add, the samples are added to those Memory holds, kept within full scale (a
// crossing). A layout that cannot be rendered is written as silence, or left alone with Add.
void RenderValues(const TChannelValues& Values, bool SameChannels, const TPCMFormat& Mode, uint64_t First,
                  uint32_t Frames, const TAmplitudeGlide& Glide, const TDither& Dither, void* Memory, bool Add = false);
