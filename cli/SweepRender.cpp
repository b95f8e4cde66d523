// A sweep for a file: the ring's blocks rendered apart on several threads, and the sweep's inverse filter.
#include "SweepRender.h"

#include <algorithm>
#include <cmath>

#include "SweepWave.h"
#include "VarnelWave.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr long double PiL = 3.141592653589793238462643383279502884L;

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
    // Each block alone from its first frame's index.
    const auto Render = [&](unsigned, uint64_t First, uint64_t Blocks, char* Out) {
        for (uint64_t Block = 0; Block < Blocks; ++Block) {
            TRenderState State;
            TSignalPlace Place;
            SeekSweep(Setup, (First + Block) * Plan.BlockFrames, State, Place);
            RenderSignal(Setup, Out + Block * Plan.BlockBytes, Plan.BlockFrames, State, Place, false);
        }
    };
    return RenderChunks(Plan, Threads, Render, Sink, Stop);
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
