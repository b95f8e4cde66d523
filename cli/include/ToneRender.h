// The tone, noise or two tones as Power sends them, block after block of one buffer, rendered on several threads to
// the same bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "SignalRender.h"

struct TRenderPlan {
    uint32_t BlockFrames = 0;  // one buffer: the latency's length in whole frames
    uint32_t BlockBytes = 0;
    uint64_t Blocks = 0;  // at least two: the glide-in and the glide-out

    uint64_t DataBytes() const { return Blocks * BlockBytes; }
};

// Blocks of the tone's mode, one buffer of Latency seconds each (as the ring cuts them), that cover Seconds,
// rounded up to whole blocks.
TRenderPlan PlanRender(const TTone& Tone, double Latency, double Seconds);

// Takes the rendered bytes in order; false ends the rendering.
using TByteSink = std::function<bool(const char* Data, size_t Bytes)>;

// The blocks of Plan as Power would send them for Setup's tone, noise or two tones (RenderSignal): the first from
// the silent start state, gliding in, each next one going on from the one before, the last gliding out.
// Threads workers share each batch of blocks; each first replays the state up to its share (AdvanceSignal), so the
// bytes are the same for any number of threads. Stop, when set, ends the rendering between batches.
// False when the sink refused or Stop was set.
bool RenderBlocks(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                  const std::atomic<bool>& Stop);
