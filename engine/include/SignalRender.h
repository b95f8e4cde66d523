// Rendering of the chosen signal, block after block: the tone through the sine renderer, a sweep from its closed
// form, and the crossings from one to the other. The ring, the command line's renderer and the tests share it.
#pragma once

#include <cstdint>

#include "Signal.h"
#include "SineRender.h"
#include "Tone.h"

// What a block is rendered from.
struct TSignalSetup {
    TTone Tone;  // the mode, levels and phases of every signal; the frequency of the tone
    TSignal Signal;
    uint64_t Serial = 0;  // which choice of the signal this is: a sweep chosen again starts from its beginning
};

// Where a block ended, besides the oscillator and levels that TRenderState holds.
struct TSignalPlace {
    bool Started = false;  // false before the ring's first block: nothing has played
    TSignalKind Kind = TSignalKind::Tone;
    TSweep Sweep;          // the sweep that played, for a crossing away from it
    uint64_t Serial = 0;   // of the setup that played
    uint64_t Frame = 0;    // frames of the sweep played so far, over every pass
    double Frequency = 0;  // Hz, heard at the frame after the block
    double Fade0 = 1;      // the sweep's fades at the frame after the block, by channel
    double Fade1 = 1;
    bool Ended = false;  // a sweep played once has ended: what follows is silence
};

// Renders Frames frames of Setup's signal in its mode, going on from State and Place and leaving both at the end:
// - the tone as RenderSine renders it; after a sweep it starts from the sweep's phase, frequency and fades, and
//   glides to its own values over the block;
// - a sweep at the ring's start at its levels from its first frame; a sweep going on from Place.Frame, its levels
//   and phases gliding over the block as the tone's do;
// - a change to a sweep from anything else crosses over the block: what played glides to silence while the sweep
//   glides in from its first frame;
// - with ToSilence, what plays glides to silence instead (RenderGlideOut for the tone).
// The sweep's frames are functions of their index alone, so a block renders the same whatever came before it.
void RenderSignal(const TSignalSetup& Setup, void* Memory, uint32_t Frames, TRenderState& State, TSignalPlace& Place,
                  bool ToSilence);

// The state and place at Frame of Setup's sweep playing at its levels: what the ring holds there. A block rendered
// from them is the ring's block at Frame, so blocks render apart, in any order, on any thread.
void SeekSweep(const TSignalSetup& Setup, uint64_t Frame, TRenderState& State, TSignalPlace& Place);
