// A sweep for a file: the ring's blocks rendered apart on several threads, and the sweep's inverse filter.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "SignalRender.h"
#include "ToneRender.h"

// Blocks of one buffer of Latency seconds (as the ring cuts them) that hold one pass of the sweep, the last one
// completed with silence.
TRenderPlan PlanSweepRender(const TSignalSetup& Setup, double Latency);

// The blocks of Plan as the ring plays them from a start with the sweep chosen. Each block is rendered alone from
// its first frame's index (SeekSweep), so Threads workers share them and the bytes are the same for any number.
// Stop, when set, ends the rendering between batches. False when the sink refused or Stop was set.
bool RenderSweep(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                 const std::atomic<bool>& Stop);

// The inverse filter of one pass at Rate: the pass at unit amplitude (with its fades), time-reversed, each sample
// scaled by 4·|df/dt|/Rate², which is 4·f/(|L|·Rate²) for the log law, a fall of 6 dB per octave along the reversed
// sweep. Stationary phase gives the sweep's spectrum as ½·Rate·√(1/|df/dt|) where it passes f, so the product of
// the two spectra is 1 across the band. An upward sweep's law goes on an octave below f1 at the filter's end, faded
// in from silence, so that the filter's own start adds no ripple to the band's low end. Convolved with the sweep,
// it gives the band-limited impulse at the pass's last frame, and with the log sweep each harmonic k's impulse
// L·ln k before it.
std::vector<float> InverseFilter(const TSweep& Sweep, int32_t Rate);
