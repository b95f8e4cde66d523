// Rendering for a file in chunks of blocks on several threads, handed in order to a sink while the next are rendered.
#include "ChunkRender.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t ChunkBytes = 1 << 17;
constexpr uint64_t SlotsPerWorker = 3;

class TChunkRenderer {
public:
    TChunkRenderer(const TRenderPlan& Plan, unsigned Threads, const TChunkRender& Render)
        : Plan(Plan), Render(Render), Workers(std::max(1u, Threads)),
          ChunkBlocks(std::max<uint64_t>(1, ChunkBytes / std::max<uint32_t>(1, Plan.BlockBytes))),
          Chunks((Plan.Blocks + ChunkBlocks - 1) / ChunkBlocks), Slots(SlotsPerWorker * Workers),
          Memory(std::make_unique_for_overwrite<char[]>(Slots * ChunkBlocks * Plan.BlockBytes)), Done(Slots, UINT64_MAX)
    {
    }

    bool Run(const TByteSink& Sink, const std::atomic<bool>& Stop)
    {
        std::vector<std::thread> Threads;
        for (unsigned Worker = 0; Worker < Workers; ++Worker)
            Threads.emplace_back([this, Worker] { Work(Worker); });
        bool Taken = true;
        for (uint64_t Chunk = 0; Chunk < Chunks && Taken && !Stop.load(); ++Chunk) {
            {
                std::unique_lock Lock(Guard);
                Changed.wait(Lock, [&] { return Done[Chunk % Slots] == Chunk; });
            }
            Taken = Sink(Slot(Chunk), BlocksOf(Chunk) * Plan.BlockBytes);
            std::lock_guard Lock(Guard);
            Written = Chunk + 1;
            Changed.notify_all();
        }
        {
            std::lock_guard Lock(Guard);
            Ended = true;
            Changed.notify_all();
        }
        for (std::thread& Thread : Threads)
            Thread.join();
        return Taken && !Stop.load();
    }

private:
    char* Slot(uint64_t Chunk) { return &Memory[(Chunk % Slots) * ChunkBlocks * Plan.BlockBytes]; }
    uint64_t BlocksOf(uint64_t Chunk) const { return std::min(ChunkBlocks, Plan.Blocks - Chunk * ChunkBlocks); }

    // A stop is the caller's to see, between chunks; a worker ends once the caller says so.
    void Work(unsigned Worker)
    {
        for (uint64_t Chunk = Worker; Chunk < Chunks; Chunk += Workers) {
            {
                std::unique_lock Lock(Guard);
                Changed.wait(Lock, [&] { return Ended || Written + Slots > Chunk; });
                if (Ended)
                    return;
            }
            Render(Worker, Chunk * ChunkBlocks, BlocksOf(Chunk), Slot(Chunk));
            std::lock_guard Lock(Guard);
            Done[Chunk % Slots] = Chunk;
            Changed.notify_all();
        }
    }

    const TRenderPlan& Plan;
    const TChunkRender& Render;
    const unsigned Workers;
    const uint64_t ChunkBlocks;
    const uint64_t Chunks;
    const uint64_t Slots;
    // Not cleared: a block is rendered whole before it is written, and the workers touch their slots' pages first.
    const std::unique_ptr<char[]> Memory;
    std::mutex Guard;
    std::condition_variable Changed;
    std::vector<uint64_t> Done;  // by slot: the chunk rendered into it last
    uint64_t Written = 0;        // chunks handed to the sink
    bool Ended = false;          // the sink refused, the stop came, or everything was written
};

}  // namespace

bool RenderChunks(const TRenderPlan& Plan, unsigned Threads, const TChunkRender& Render, const TByteSink& Sink,
                  const std::atomic<bool>& Stop)
{
    TChunkRenderer Renderer(Plan, Threads, Render);
    return Renderer.Run(Sink, Stop);
}
