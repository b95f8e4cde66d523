// A sweep for a file: the ring's blocks rendered apart on several threads, and the sweep's inverse filter.
#include "SweepRender.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "SweepWave.h"
#include "VarnelWave.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr long double PiL = 3.141592653589793238462643383279502884L;

// Workers render chunks of blocks into a ring of slots, chunk c by worker c mod workers into slot c mod slots; the
// caller's thread writes the slots in order. Slots are small, so a chunk is still in the cache when it is written,
// and the threads start once.
class TSweepRenderer {
public:
    TSweepRenderer(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads)
        : Setup(Setup), Plan(Plan), Workers(std::max(1u, Threads)),
          ChunkBlocks(std::max<uint64_t>(1, ChunkBytes / std::max<uint32_t>(1, Plan.BlockBytes))),
          Chunks((Plan.Blocks + ChunkBlocks - 1) / ChunkBlocks), Slots(SlotsPerWorker * Workers),
          Memory(Slots * ChunkBlocks * Plan.BlockBytes), Done(Slots, UINT64_MAX)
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
    static constexpr size_t ChunkBytes = 1 << 17;
    static constexpr uint64_t SlotsPerWorker = 3;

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
            RenderChunk(Chunk);
            std::lock_guard Lock(Guard);
            Done[Chunk % Slots] = Chunk;
            Changed.notify_all();
        }
    }

    void RenderChunk(uint64_t Chunk)
    {
        char* Out = Slot(Chunk);
        for (uint64_t Block = 0; Block < BlocksOf(Chunk); ++Block) {
            TRenderState State;
            TSignalPlace Place;
            SeekSweep(Setup, (Chunk * ChunkBlocks + Block) * Plan.BlockFrames, State, Place);
            RenderSignal(Setup, Out + Block * Plan.BlockBytes, Plan.BlockFrames, State, Place, false);
        }
    }

    const TSignalSetup& Setup;
    const TRenderPlan& Plan;
    const unsigned Workers;
    const uint64_t ChunkBlocks;
    const uint64_t Chunks;
    const uint64_t Slots;
    std::vector<char> Memory;
    std::mutex Guard;
    std::condition_variable Changed;
    std::vector<uint64_t> Done;  // by slot: the chunk rendered into it last
    uint64_t Written = 0;        // chunks handed to the sink
    bool Ended = false;          // the sink refused, the stop came, or everything was written
};

}  // namespace

TRenderPlan PlanSweepRender(const TSignalSetup& Setup, double Latency)
{
    TRenderPlan Plan = PlanRender(Setup.Tone, Latency, 0);
    const uint64_t Frames = SweepFrames(Setup.Signal.Sweep, Setup.Tone.Mode.Rate);
    Plan.Blocks = Plan.BlockFrames ? (Frames + Plan.BlockFrames - 1) / Plan.BlockFrames : 0;
    return Plan;
}

bool RenderSweep(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                 const std::atomic<bool>& Stop)
{
    TSweepRenderer Renderer(Setup, Plan, Threads);
    return Renderer.Run(Sink, Stop);
}

namespace {

// 4·|df/dt|/Rate² at a frequency of the sweep: the inverse filter's gain there.
double InverseGain(const TSweep& Sweep, long double L, double Frequency, int32_t Rate)
{
    const double Slope =
        L != 0 ? Frequency / std::abs(static_cast<double>(L)) : std::abs(Sweep.To - Sweep.From) / Sweep.Seconds;
    return 4 * Slope / (double(Rate) * Rate);
}

// The law before the pass: Frames frames that take an upward sweep from f1 one octave down, as the law goes on
// backwards, faded in from silence; the frame before the pass first. None for a downward sweep.
std::vector<double> OctaveBefore(const TSweep& Sweep, int32_t Rate)
{
    if (!(Sweep.From < Sweep.To))
        return {};
    const long double L = SyncLogRate(Sweep);
    const long double R = Rate;
    const long double Seconds = L != 0 ? L * std::log(2.0L) : Sweep.From / 2 * Sweep.Seconds / (Sweep.To - Sweep.From);
    const auto Frames = static_cast<uint64_t>(std::nearbyint(Seconds * R));
    std::vector<double> Before(Frames);
    for (uint64_t K = 1; K <= Frames; ++K) {
        const long double T = -static_cast<long double>(K) / R;
        long double Turns, Frequency;
        if (L != 0) {
            Turns = Sweep.From * L * std::expm1(T / L);
            Frequency = Sweep.From * std::exp(T / L);
        } else {
            const long double Rise = (static_cast<long double>(Sweep.To) - Sweep.From) / Sweep.Seconds;
            Turns = Sweep.From * T + Rise * T * T / 2;
            Frequency = Sweep.From + Rise * T;
        }
        const double Fade = std::sin(PiL / 2 * static_cast<long double>(Frames - K) / Frames);
        const double Unit = static_cast<double>(std::sin(2 * PiL * (Turns - std::floor(Turns))));
        Before[K - 1] = InverseGain(Sweep, L, static_cast<double>(Frequency), Rate) * Fade * Fade * Unit;
    }
    return Before;
}

}  // namespace

std::vector<float> InverseFilter(const TSweep& Sweep, int32_t Rate)
{
    TSweepWave Wave(Sweep, Rate);
    const uint64_t Frames = Wave.Frames();
    const long double L = SyncLogRate(Sweep);
    const std::vector<double> Before = OctaveBefore(Sweep, Rate);
    std::vector<float> Filter(Frames + Before.size());
    for (uint64_t Frame = 0; Frame < Frames; ++Frame) {
        const double Unit = Wave.Fade(Frame, false) * std::sin(TwoPi * Wave.Turns(Frame));
        Filter[Frames - 1 - Frame] = static_cast<float>(InverseGain(Sweep, L, Wave.Frequency(Frame), Rate) * Unit);
    }
    for (size_t K = 0; K < Before.size(); ++K)
        Filter[Frames + K] = static_cast<float>(Before[K]);
    return Filter;
}
