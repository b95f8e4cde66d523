// Sine rendering as pure functions of a tone: the buffer ring, the command line's file renderer and the
// benchmarks all render through these, so that each gives the same bytes.
#pragma once

#include <cstdint>

#include "Tone.h"

// The values a block of the tone glides to: phase step, amplitudes and channel shifts (Phase is 0).
TRenderState ToneTargets(const TTone& Tone);

// Writes Frames frames of Tone in its Mode, gliding from State to the tone's values over the block; State is
// left at the end of the block.
void RenderSine(const TTone& Tone, void* Memory, uint32_t Frames, TRenderState& State);

// As RenderSine, but both amplitudes glide to zero over the block: the last block of a stop.
void RenderGlideOut(const TTone& Tone, void* Memory, uint32_t Frames, TRenderState& State);

// Leaves State exactly where RenderSine would leave it for the same block, without rendering a sample.
void AdvanceSine(const TTone& Tone, uint32_t Frames, TRenderState& State);

// Silence: Frames whole frames of Mode set to zero; nothing for a mode without a whole frame size.
void ZeroFill(void* Memory, const TPCMFormat& Mode, uint32_t Frames);
