// The signals rendered as values per frame (noise, two tones) in the ring's blocks, their crossings with the tone
// and the sweep, and the dither of every signal.
#pragma once

#include <cstdint>

#include "SignalRender.h"

// Renders a block of the signal without dither: RenderSignal's contract less the dither and the clock.
using TBlockRender = void (*)(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                              TSignalPlace& Place, bool ToSilence);

bool IsValueSignal(TSignalKind Kind);

// The tone and the sweep without dither (SignalRender.cpp).
void RenderSineSignal(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                      TSignalPlace& Place, bool ToSilence);

// Whether the block involves noise or two tones: they play, or are wanted.
bool InvolvesValues(const TSignalSetup& Setup, const TSignalPlace& Place);

// A block where noise or two tones play or are wanted, from frame First of the ring; Sine renders the tone and the
// sweep (and glides them out), the crossings add one to the other.
void RenderWithValues(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State,
                      TSignalPlace& Place, bool ToSilence, uint64_t First, TBlockRender Sine);

// AdvanceSignal's value signals: the amplitudes at their targets and Place as RenderWithValues leaves it.
void AdvanceValues(const TSignalSetup& Setup, TRenderState& State, TSignalPlace& Place);

// The factor from the mode's sample units to those of 32 bits, in which a dithered signal is rendered.
double WideScale(const TPCMFormat& Mode);

// A block of Undithered's signal rendered at 32 bits, then dithered from frame First and rounded to the mode's width.
// State keeps the mode's sample units.
void RenderDithered(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                    bool ToSilence, uint64_t First, TBlockRender Undithered);
