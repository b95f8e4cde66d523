// ALSA device layer costs: listing the devices (at start and on opening the list), playing a tone (and peers doing
// the same), the longest notification.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "ModeList.h"
#include "ProcessCost.h"
#include "VarnelWave.h"

namespace {

const TPCMFormat HighMode{24, 96000, 2};
const TPCMFormat CommonMode{16, 48000, 2};
constexpr auto WarmUp = std::chrono::seconds(1);  // past the start, which renders the ring and opens the stream

// The PCM that the playback benchmarks play through, and how long each measures: `null` (which the stream
// paces) for a second by default, as in CI; by hand for example VARNEL_BENCH_PCM=default VARNEL_BENCH_SECONDS=20.
std::string BenchPcm()
{
    const char* Name = std::getenv("VARNEL_BENCH_PCM");
    return Name && *Name ? Name : "null";
}

std::chrono::duration<double> Window()
{
    const char* Seconds = std::getenv("VARNEL_BENCH_SECONDS");
    return std::chrono::duration<double>(Seconds && *Seconds ? std::atof(Seconds) : 1.0);
}

// Varnel's cost at CommonMode in this run, for the peers' ratios.
std::optional<TProcessCost> VarnelCommonCost;

void ReportCost(benchmark::State& State, const TProcessCost& Cost)
{
    State.counters["cpu_per_audio_s"] = Cost.CpuShare;
    State.counters["wakeups_per_s"] = Cost.WakeupsPerSecond;
}

// Every hinted PCM is opened once; the program does this at start.
void BM_ListDevices(benchmark::State& State)
{
    for (auto _ : State) {
        TAlsaWaveOut Driver;
        benchmark::DoNotOptimize(Driver.GetNumDevs());
    }
}
BENCHMARK(BM_ListDevices)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the device list while output is off: the devices listed anew, then the default mode list searched on the
// first device, the system default, as the selection does.
void BM_OpenDeviceList(benchmark::State& State)
{
    TAlsaWaveOut Driver;
    UseWaveOutDriver(&Driver);
    const TPCMFormats Formats = StrToPCMFormats(DefaultPCMFormats, '.');
    for (auto _ : State) {
        Driver.Rescan();
        TPCMFormat Found;
        benchmark::DoNotOptimize(FindDeviceFormat(0, Formats, Found));
    }
    UseWaveOutDriver(nullptr);
}
BENCHMARK(BM_OpenDeviceList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The engine plays a tone with its default ring (50 ms buffers) through the PCM in real time: CPU seconds per
// second of audio and wake-ups per second of the whole process, every thread counted.
void BM_PlayTone(benchmark::State& State, TPCMFormat Mode)
{
    TAlsaWaveOut Driver(std::vector<std::string>{BenchPcm()});
    UseWaveOutDriver(&Driver);
    {
        TVarnel Engine;
        Engine.SelectDevice(0);
        Engine.SetMode(Mode);
        Engine.SetActive(true);
        if (!Engine.Active())
            State.SkipWithError("the PCM did not open");
        std::this_thread::sleep_for(WarmUp);
        for (auto _ : State) {
            const auto Cost = CostOver(0, Window());
            if (!Cost) {
                State.SkipWithError("/proc could not be read");
                break;
            }
            ReportCost(State, *Cost);
            if (Mode == CommonMode)
                VarnelCommonCost = *Cost;
        }
        State.counters["xruns"] = static_cast<double>(Driver.Xruns(Engine.WaveOut()));
        Engine.SetActive(false);
    }
    UseWaveOutDriver(nullptr);
}
BENCHMARK_CAPTURE(BM_PlayTone, 48k16, CommonMode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PlayTone, 96k24, HighMode)->Unit(benchmark::kMillisecond)->Iterations(1);

// Another program playing a 1 kHz tone at CommonMode through the same PCM, measured from outside the same way,
// with Varnel's figures of this run over the peer's (below 1: Varnel costs less).
void BM_PeerPlaysTone(benchmark::State& State, std::vector<std::string> Command, std::vector<std::string> Environment)
{
    TPeerProcess Peer(Command, Environment);
    std::this_thread::sleep_for(WarmUp);
    for (auto _ : State) {
        const auto Cost = Peer.Running() ? CostOver(Peer.Pid(), Window()) : std::nullopt;
        if (!Cost || !Peer.Running()) {
            State.SkipWithError("the peer did not play for the whole window");
            break;
        }
        ReportCost(State, *Cost);
        if (VarnelCommonCost) {
            State.counters["varnel_cpu_ratio"] = VarnelCommonCost->CpuShare / Cost->CpuShare;
            State.counters["varnel_wakeups_ratio"] = VarnelCommonCost->WakeupsPerSecond / Cost->WakeupsPerSecond;
        }
    }
}

// The peers run by hand only (VARNEL_BENCH_PEERS=1): Debian's sox and alsa-utils, which CI does not install.
bool RegisterPeers()
{
    if (!std::getenv("VARNEL_BENCH_PEERS"))
        return false;
    const std::string Pcm = BenchPcm();
    // play takes ALSA, not its PulseAudio driver, so that it goes the same way as Varnel.
    benchmark::RegisterBenchmark(
        "BM_PeerPlaysTone/sox_play", BM_PeerPlaysTone,
        std::vector<std::string>{"play", "-q", "-n", "-c", "2", "-r", "48000", "-b", "16", "synth", "sine", "1000"},
        std::vector<std::string>{"AUDIODRIVER=alsa", "AUDIODEV=" + Pcm})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        "BM_PeerPlaysTone/speaker_test", BM_PeerPlaysTone,
        std::vector<std::string>{"speaker-test", "-t", "sine", "-f", "1000", "-D", Pcm, "-c", "2", "-r", "48000"},
        std::vector<std::string>{})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}
const bool PeersRegistered = RegisterPeers();

// A parameter change with the longest ring (2 s in 50 ms buffers) re-renders 39 buffers inside one notification,
// on the worker that feeds the device: this must stay well under the device buffer (50 ms).
void BM_LongestNotification96k24(benchmark::State& State)
{
    TVarnel Engine;
    Engine.SetMode(HighMode);
    Engine.SetPreBuffer(2.0);
    Engine.SetLatency(0.05);
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, HighMode, 0);
    const TRingSize Ring = RingSize(Engine.PreBuffer(), Engine.Latency(), Format.Format);
    const uint32_t Frames = Ring.BufferBytes / Format.Format.nBlockAlign;
    std::vector<char> Memory(Ring.BufferBytes);
    TRenderState Render{};
    for (auto _ : State)
        for (uint32_t Buffer = 1; Buffer < Ring.Count; ++Buffer) {
            RenderSine(Engine.Tone(), Memory.data(), Frames, Render);
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_LongestNotification96k24)->Unit(benchmark::kMillisecond);

}  // namespace
