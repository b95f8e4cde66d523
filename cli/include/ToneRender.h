// The tone, noise or two tones as Power sends them, block after block of one buffer, rendered on several threads to
// the same bytes.
#pragma once

#include <atomic>

#include "ChunkRender.h"
#include "SignalRender.h"

// Blocks of the tone's mode, one buffer of Latency seconds each (as the ring cuts them), that cover Seconds,
// rounded up to whole blocks.
TRenderPlan PlanRender(const TTone& Tone, double Latency, double Seconds);

// The blocks of Plan as Power would send them for Setup's tone, noise or two tones (RenderSignal): the first from
// the silent start state, gliding in, each next one going on from the one before, the last gliding out.
// Threads workers take chunks of blocks in turn (RenderChunks); each replays the state over the others' blocks
// (AdvanceSignal), so the bytes are the same for any number of threads. Stop, when set, ends the rendering between
// chunks. False when the sink refused or Stop was set.
bool RenderBlocks(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                  const std::atomic<bool>& Stop);
