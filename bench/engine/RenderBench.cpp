// Speed of RenderSine in every layout, of a log sweep rendered from its closed form, of white and pink noise (the
// values alone, and blocks as a render to a file sends them), and of a notification that re-renders a whole 96 kHz
// ring.
#include <benchmark/benchmark.h>

#include <vector>

#include "Noise.h"
#include "SignalRender.h"
#include "SimWaveOut.h"
#include "SineRender.h"
#include "VarnelWave.h"

namespace {

constexpr double RealtimeRate = 96000;  // frames per second the realtime factor is measured against
constexpr uint32_t BlockFrames = 4800;  // one 50 ms buffer at 96 kHz

// Frames per second, and how many times faster than realtime at 96 kHz. Args: bits, channels.
void BM_RenderSine(benchmark::State& State)
{
    TTone Tone;
    Tone.Mode = {static_cast<int32_t>(State.range(0)), 96000, static_cast<int32_t>(State.range(1))};
    Tone.Frequency = 997;
    Tone.PhaseDif = 0.5;
    std::vector<char> Memory(BlockFrames * 8);
    TRenderState Render{};
    for (auto _ : State) {
        RenderSine(Tone, Memory.data(), BlockFrames, Render);
        benchmark::DoNotOptimize(Memory.data());
        benchmark::ClobberMemory();
    }
    const double Frames = static_cast<double>(State.iterations()) * BlockFrames;
    State.SetItemsProcessed(static_cast<int64_t>(Frames));
    State.counters["RealtimeAt96k"] = benchmark::Counter(Frames / RealtimeRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSine)->ArgNames({"Bits", "Channels"})->ArgsProduct({{8, 16, 24, 32}, {1, 2}});

// A 20 Hz to 20 kHz log sweep of 600 s at 96 kHz, buffer after buffer through its whole length (each frame from its
// index: the anchors in long double, the sine per frame). Args: bits, channels.
void BM_RenderSweep(benchmark::State& State)
{
    TSignalSetup Setup;
    Setup.Tone.Mode = {static_cast<int32_t>(State.range(0)), 96000, static_cast<int32_t>(State.range(1))};
    Setup.Signal = {TSignalKind::Sweep, {20, 20000, 600}};
    const uint64_t Pass = SweepFrames(Setup.Signal.Sweep, 96000);
    std::vector<char> Memory(BlockFrames * 8);
    uint64_t Frame = 0;
    for (auto _ : State) {
        TRenderState Render;
        TSignalPlace Place;
        SeekSweep(Setup, Frame, Render, Place);
        RenderSignal(Setup, Memory.data(), BlockFrames, Render, Place, false);
        Frame = (Frame + BlockFrames) % Pass;
        benchmark::DoNotOptimize(Memory.data());
        benchmark::ClobberMemory();
    }
    const double Frames = static_cast<double>(State.iterations()) * BlockFrames;
    State.SetItemsProcessed(static_cast<int64_t>(Frames));
    State.counters["RealtimeAt96k"] = benchmark::Counter(Frames / RealtimeRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSweep)->ArgNames({"Bits", "Channels"})->ArgsProduct({{24, 32}, {1, 2}});

// Values of one channel of noise at 96 kHz, a 50 ms buffer at a time from frame 0 on. Arg: 0 white, 1 pink.
void BM_NoiseValues(benchmark::State& State)
{
    const TNoise Noise{State.range(0) ? TNoiseColour::Pink : TNoiseColour::White, 1, false};
    std::vector<double> Values(BlockFrames);
    uint64_t Frame = 0;
    for (auto _ : State) {
        NoiseValues(Noise, 96000, 0, Frame, BlockFrames, Values.data());
        Frame += BlockFrames;
        benchmark::DoNotOptimize(Values.data());
        benchmark::ClobberMemory();
    }
    const double Frames = static_cast<double>(State.iterations()) * BlockFrames;
    State.SetItemsProcessed(static_cast<int64_t>(Frames));
    State.counters["RealtimeAt96k"] = benchmark::Counter(Frames / RealtimeRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoiseValues)->ArgName("Pink")->DenseRange(0, 1);

// Pink noise in 96 kHz 24-bit stereo blocks as `--render` writes them (both channels the same noise, no dither):
// the values, their level and the packing of the samples.
void BM_RenderPink(benchmark::State& State)
{
    TSignalSetup Setup;
    Setup.Tone.Mode = {24, 96000, 2};
    Setup.Tone.Level0 = Setup.Tone.Level1 = -20;
    Setup.Signal.Kind = TSignalKind::PinkNoise;
    Setup.Signal.Seed = 1;
    std::vector<char> Memory(BlockFrames * 6);
    TRenderState Render{};
    TSignalPlace Place{};
    for (auto _ : State) {
        RenderSignal(Setup, Memory.data(), BlockFrames, Render, Place, false);
        benchmark::DoNotOptimize(Memory.data());
        benchmark::ClobberMemory();
    }
    const double Frames = static_cast<double>(State.iterations()) * BlockFrames;
    State.SetItemsProcessed(static_cast<int64_t>(Frames));
    State.counters["RealtimeAt96k"] = benchmark::Counter(Frames / RealtimeRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPink);

// One completion after a change: 39 waiting buffers and the completed one rendered again (96 kHz, 24-bit stereo,
// 50 ms buffers, 2 s ring). The work runs on the simulator's thread, so the time is the whole process's CPU time;
// BufferShare is that time per completion over one buffer length (the goal is below 0.1).
void BM_RerenderRing(benchmark::State& State)
{
    const TPCMFormat Mode{24, 96000, 2};
    TSimWaveOut Sim({{"Bench", 0, {Mode}}}, TSimPace::Manual);
    TUseDriver Use(Sim);
    TVarnel Engine;
    Engine.SelectDevice(0);
    Engine.SetMode(Mode);
    Engine.SetLatency(0.05);
    Engine.SetPreBuffer(2.0);
    Engine.SetActive(true);
    if (!Engine.Active() || Engine.Buffers().size() != 40) {
        State.SkipWithError("the ring did not start with 40 buffers");
        return;
    }
    double Frequency = 1000;
    for (auto _ : State) {
        Engine.SetFrequency(Frequency += 1);
        Sim.Complete(1);
    }
    Engine.SetActive(false);
    State.counters["BufferShare"] = benchmark::Counter(static_cast<double>(State.iterations()) * Engine.Latency(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RerenderRing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
