// The tone, noise or two tones as Power sends them, block after block, rendered on several threads to the same bytes.
#include "ToneRender.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "VarnelWave.h"

namespace {

// Where a worker stands: the state after the blocks before Block, rendered or replayed.
struct TWorkerPlace {
    uint64_t Block = 0;
    TRenderState State{};
    TSignalPlace Place{};
};

}  // namespace

TRenderPlan PlanRender(const TTone& Tone, double Latency, double Seconds)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Tone.Mode, 0);
    TRenderPlan Plan;
    Plan.BlockBytes = BufferBytes(Latency, Format.Format);
    Plan.BlockFrames = Format.Format.nBlockAlign ? Plan.BlockBytes / Format.Format.nBlockAlign : 0;
    const auto Frames = static_cast<uint64_t>(std::llround(Seconds * Tone.Mode.Rate));
    const uint64_t Blocks = Plan.BlockFrames ? (Frames + Plan.BlockFrames - 1) / Plan.BlockFrames : 0;
    Plan.Blocks = std::max<uint64_t>(2, Blocks);
    return Plan;
}

bool RenderBlocks(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                  const std::atomic<bool>& Stop)
{
    std::vector<TWorkerPlace> Places(std::max(1u, Threads));
    // A worker's chunks come in order: it replays the blocks of the others' chunks between its own.
    const auto Render = [&](unsigned Worker, uint64_t First, uint64_t Blocks, char* Out) {
        TWorkerPlace& At = Places[Worker];
        for (; At.Block < First; ++At.Block)
            AdvanceSignal(Setup, Plan.BlockFrames, At.State, At.Place);
        for (uint64_t Block = 0; Block < Blocks; ++Block, ++At.Block)
            RenderSignal(Setup, Out + Block * Plan.BlockBytes, Plan.BlockFrames, At.State, At.Place,
                         At.Block + 1 == Plan.Blocks);
    };
    return RenderChunks(Plan, Threads, Render, Sink, Stop);
}
