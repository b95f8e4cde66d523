// The tone, noise or two tones as Power sends them, block after block, rendered on several threads to the same bytes.
#include "ToneRender.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "VarnelWave.h"

namespace {

constexpr size_t ShareBytes = 1 << 20;  // about what one worker renders per batch

struct TBatch {
    uint64_t First;  // block index
    uint64_t Count;  // blocks
};

class TRenderer {
public:
    TRenderer(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads)
        : Setup(Setup), Plan(Plan), Workers(std::max(1u, Threads)),
          ShareBlocks(std::max<uint64_t>(1, ShareBytes / std::max<uint32_t>(1, Plan.BlockBytes)))
    {
    }

    uint64_t BatchBlocks() const { return ShareBlocks * Workers; }

    // Where a block ends: the oscillator and levels, and the signal's place.
    struct TEnd {
        TRenderState State{};
        TSignalPlace Place{};
    };

    // Renders Batch into Memory from Start, and leaves Start at its end.
    void Render(const TBatch& Batch, char* Memory, TEnd& State) const
    {
        std::vector<std::thread> Helpers;
        std::vector<TEnd> Ends(Workers);
        for (unsigned Worker = 1; Worker < Workers; ++Worker)
            Helpers.emplace_back([&, Worker] { RenderShare(Batch, Worker, Memory, State, Ends[Worker]); });
        RenderShare(Batch, 0, Memory, State, Ends[0]);
        for (std::thread& Helper : Helpers)
            Helper.join();
        State = Ends[LastWorker(Batch)];
    }

private:
    unsigned LastWorker(const TBatch& Batch) const { return static_cast<unsigned>((Batch.Count - 1) / ShareBlocks); }

    // Worker's blocks of the batch; a worker past the batch's end renders nothing and leaves End alone.
    void RenderShare(const TBatch& Batch, unsigned Worker, char* Memory, TEnd Start, TEnd& End) const
    {
        const uint64_t From = std::min(Batch.Count, Worker * ShareBlocks);
        const uint64_t To = std::min(Batch.Count, From + ShareBlocks);
        if (From == To)
            return;
        for (uint64_t Block = 0; Block < From; ++Block)
            AdvanceSignal(Setup, Plan.BlockFrames, Start.State, Start.Place);
        for (uint64_t Block = From; Block < To; ++Block) {
            const bool Last = Batch.First + Block + 1 == Plan.Blocks;
            RenderSignal(Setup, Memory + Block * Plan.BlockBytes, Plan.BlockFrames, Start.State, Start.Place, Last);
        }
        End = Start;
    }

    const TSignalSetup& Setup;
    const TRenderPlan& Plan;
    const unsigned Workers;
    const uint64_t ShareBlocks;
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

// Two batch buffers: the workers render the next batch while this thread hands the last one to the sink.
bool RenderBlocks(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                  const std::atomic<bool>& Stop)
{
    const TRenderer Renderer(Setup, Plan, Threads);
    const uint64_t BatchBlocks = std::min(Renderer.BatchBlocks(), Plan.Blocks);
    std::vector<char> Ready(BatchBlocks * Plan.BlockBytes), Next(Ready.size());
    TRenderer::TEnd State;
    TBatch Batch{0, std::min(BatchBlocks, Plan.Blocks)};
    Renderer.Render(Batch, Ready.data(), State);
    for (;;) {
        if (Stop.load())
            return false;
        const TBatch Following{Batch.First + Batch.Count,
                               std::min(BatchBlocks, Plan.Blocks - Batch.First - Batch.Count)};
        std::thread Ahead;
        if (Following.Count > 0)
            Ahead = std::thread([&] { Renderer.Render(Following, Next.data(), State); });
        const bool Taken = Sink(Ready.data(), Batch.Count * Plan.BlockBytes);
        if (Ahead.joinable())
            Ahead.join();
        if (!Taken)
            return false;
        if (Following.Count == 0)
            return true;
        Ready.swap(Next);
        Batch = Following;
    }
}
