// A sweep for a file: the ring's blocks rendered apart on several threads, and the sweep's inverse filter.
#include "SweepRender.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "SweepWave.h"
#include "VarnelWave.h"

namespace {

constexpr size_t ShareBytes = 1 << 20;  // about what one worker renders per batch
constexpr double TwoPi = 6.283185307179586;
constexpr long double PiL = 3.141592653589793238462643383279502884L;

class TSweepRenderer {
public:
    TSweepRenderer(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads)
        : Setup(Setup), Plan(Plan), Workers(std::max(1u, Threads)),
          ShareBlocks(std::max<uint64_t>(1, ShareBytes / std::max<uint32_t>(1, Plan.BlockBytes)))
    {
    }

    uint64_t BatchBlocks() const { return std::min(ShareBlocks * Workers, Plan.Blocks); }

    // Blocks First to First + Count - 1 into Memory, shared among the workers.
    void Render(uint64_t First, uint64_t Count, char* Memory) const
    {
        std::vector<std::thread> Helpers;
        for (unsigned Worker = 1; Worker < Workers; ++Worker)
            Helpers.emplace_back([&, Worker] { RenderShare(First, Count, Worker, Memory); });
        RenderShare(First, Count, 0, Memory);
        for (std::thread& Helper : Helpers)
            Helper.join();
    }

private:
    void RenderShare(uint64_t First, uint64_t Count, unsigned Worker, char* Memory) const
    {
        const uint64_t From = std::min(Count, Worker * ShareBlocks);
        const uint64_t To = std::min(Count, From + ShareBlocks);
        for (uint64_t Block = From; Block < To; ++Block) {
            TRenderState State;
            TSignalPlace Place;
            SeekSweep(Setup, (First + Block) * Plan.BlockFrames, State, Place);
            RenderSignal(Setup, Memory + Block * Plan.BlockBytes, Plan.BlockFrames, State, Place, false);
        }
    }

    const TSignalSetup& Setup;
    const TRenderPlan& Plan;
    const unsigned Workers;
    const uint64_t ShareBlocks;
};

}  // namespace

TRenderPlan PlanSweepRender(const TSignalSetup& Setup, double Latency)
{
    TRenderPlan Plan = PlanRender(Setup.Tone, Latency, 0);
    const uint64_t Frames = SweepFrames(Setup.Signal.Sweep, Setup.Tone.Mode.Rate);
    Plan.Blocks = Plan.BlockFrames ? (Frames + Plan.BlockFrames - 1) / Plan.BlockFrames : 0;
    return Plan;
}

// Two batch buffers: the workers render the next batch while this thread hands the last one to the sink.
bool RenderSweep(const TSignalSetup& Setup, const TRenderPlan& Plan, unsigned Threads, const TByteSink& Sink,
                 const std::atomic<bool>& Stop)
{
    const TSweepRenderer Renderer(Setup, Plan, Threads);
    const uint64_t BatchBlocks = Renderer.BatchBlocks();
    std::vector<char> Ready(BatchBlocks * Plan.BlockBytes), Next(Ready.size());
    uint64_t First = 0;
    uint64_t Count = BatchBlocks;
    Renderer.Render(First, Count, Ready.data());
    for (;;) {
        if (Stop.load())
            return false;
        const uint64_t Following = std::min(BatchBlocks, Plan.Blocks - First - Count);
        std::thread Ahead;
        if (Following > 0)
            Ahead = std::thread([&] { Renderer.Render(First + Count, Following, Next.data()); });
        const bool Taken = Sink(Ready.data(), Count * Plan.BlockBytes);
        if (Ahead.joinable())
            Ahead.join();
        if (!Taken)
            return false;
        if (Following == 0)
            return true;
        Ready.swap(Next);
        First += Count;
        Count = Following;
    }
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
