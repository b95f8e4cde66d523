// Rendering for a file in chunks of blocks on several threads, handed in order to a sink while the next are rendered.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

struct TRenderPlan {
    uint32_t BlockFrames = 0;  // one buffer: the latency's length in whole frames
    uint32_t BlockBytes = 0;
    uint64_t Blocks = 0;  // at least two for the tone and the other steady signals: the glide-in and the glide-out

    uint64_t DataBytes() const { return Blocks * BlockBytes; }
};

// Takes the rendered bytes in order; false ends the rendering.
using TByteSink = std::function<bool(const char* Data, size_t Bytes)>;

// Renders Blocks blocks of the plan from block First into Out, on the thread of Worker (0 to the worker count - 1).
using TChunkRender = std::function<void(unsigned Worker, uint64_t First, uint64_t Blocks, char* Out)>;

// The blocks of Plan in chunks of about 128 KiB, chunk c rendered by worker c mod Threads into a ring of a few slots
// a worker (a worker's chunks come in order); the calling thread hands each chunk to the sink in order as soon as it
// is done. The slots are small, so a chunk is still in the cache when it is written, and the threads start once.
// Stop, when set, ends the rendering between chunks. False when the sink refused or Stop was set.
bool RenderChunks(const TRenderPlan& Plan, unsigned Threads, const TChunkRender& Render, const TByteSink& Sink,
                  const std::atomic<bool>& Stop);
