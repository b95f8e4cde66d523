// Sound-server back end costs: a tone playing (beside peers doing the same), and how late a change reaches the
// server's monitor, against ALSA's `default` through its pulse plugin, all in one run on one server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "FmtPCM.h"
#include "MonitorWatch.h"
#include "ProcessCost.h"
#include "PulseDaemon.h"
#include "PulseStream.h"
#include "PulseWaveOut.h"
#include "VarnelWave.h"

namespace {

using namespace std::chrono_literals;

const TPCMFormat HighMode{24, 96000, 2};
const TPCMFormat CommonMode{16, 48000, 2};
constexpr auto WarmUp = 1s;  // past the start, which renders the ring and opens the stream

// The server everything plays on: a private daemon with a float null sink, as a desktop server runs, that the
// benchmark starts itself (CI); VARNEL_BENCH_SERVER=user takes the user's own. PULSE_SERVER points ALSA's pulse
// plugin and the peers at the same one. Returns the private daemon's process, -1 for the user's server.
pid_t UseServer()
{
    static std::unique_ptr<TPulseDaemon> Private;
    const char* Choice = std::getenv("VARNEL_BENCH_SERVER");
    if (!Private && !(Choice && std::string(Choice) == "user")) {
        Private =
            std::make_unique<TPulseDaemon>(std::vector<TNullSink>{{"varnel_bench", "Bench", "float32le", 48000, 2}});
        setenv("PULSE_SERVER", Private->Server().c_str(), 1);
    }
    return Private ? Private->ProcessId() : -1;
}

std::chrono::duration<double> Window()
{
    const char* Seconds = std::getenv("VARNEL_BENCH_SECONDS");
    return std::chrono::duration<double>(Seconds && *Seconds ? std::atof(Seconds) : 1.0);
}

void ReportCost(benchmark::State& State, const TProcessCost& Cost)
{
    State.counters["cpu_per_audio_s"] = Cost.CpuShare;
    State.counters["wakeups_per_s"] = Cost.WakeupsPerSecond;
}

// What Player (0: this process) costs over one window, reported, and beside it what the private server costs over
// the same window: a stream that saves its own wake-ups by making the server wake more saves nothing.
std::optional<TProcessCost> MeasurePlayer(benchmark::State& State, pid_t Player, pid_t Server)
{
    const auto Costs = CostsOver({Player, Server}, Window());
    if (Costs[0])
        ReportCost(State, *Costs[0]);
    if (Costs[1]) {
        State.counters["server_cpu_per_audio_s"] = Costs[1]->CpuShare;
        State.counters["server_wakeups_per_s"] = Costs[1]->WakeupsPerSecond;
    }
    return Costs[0];
}

// The engine with its default ring (50 ms buffers) on the first device of Driver, playing Mode.
class TPlaying {
public:
    TPlaying(TWaveOutDriver& Driver, const TPCMFormat& Mode)
    {
        UseWaveOutDriver(&Driver);
        Engine.SelectDevice(0);
        Engine.SetMode(Mode);
        Engine.SetActive(true);
    }
    ~TPlaying()
    {
        Engine.SetActive(false);
        UseWaveOutDriver(nullptr);
    }
    TPlaying(const TPlaying&) = delete;
    TPlaying& operator=(const TPlaying&) = delete;

    TVarnel Engine;
};

// CPU seconds per second of audio and wake-ups per second of the whole process, every thread counted, while the
// engine plays through the server's default output.
void BM_PlayTone(benchmark::State& State, TPCMFormat Mode)
{
    const pid_t Server = UseServer();
    TPulseWaveOut Driver;
    TPlaying Playing(Driver, Mode);
    if (!Playing.Engine.Active())
        State.SkipWithError("the stream did not open");
    std::this_thread::sleep_for(WarmUp);
    for (auto _ : State)
        if (!MeasurePlayer(State, 0, Server)) {
            State.SkipWithError("/proc could not be read");
            break;
        }
    State.counters["underruns"] = static_cast<double>(Driver.Underruns(Playing.Engine.WaveOut()));
}
BENCHMARK_CAPTURE(BM_PlayTone, 48k16, CommonMode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PlayTone, 96k24, HighMode)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same through ALSA's `default`, which reaches the same server through its pulse plugin.
void BM_PlayToneAlsaDefault(benchmark::State& State)
{
    const pid_t Server = UseServer();
    TAlsaWaveOut Driver(std::vector<std::string>{"default"});
    TPlaying Playing(Driver, CommonMode);
    if (!Playing.Engine.Active())
        State.SkipWithError("ALSA's default did not open");
    std::this_thread::sleep_for(WarmUp);
    for (auto _ : State)
        MeasurePlayer(State, 0, Server);
    State.counters["underruns"] = static_cast<double>(Driver.Underruns(Playing.Engine.WaveOut()));
}

// What Varnel costs playing CommonMode through the server's default output, started afresh, over one window.
std::optional<TProcessCost> VarnelCostOver(std::chrono::duration<double> Window)
{
    TPulseWaveOut Driver;
    TPlaying Varnel(Driver, CommonMode);
    std::this_thread::sleep_for(WarmUp);
    return Varnel.Engine.Active() ? CostOver(0, Window) : std::nullopt;
}

double MedianOf(std::vector<double> Values)
{
    std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
    return Values[Values.size() / 2];
}

// Another program playing a 1 kHz tone at CommonMode on the same server, measured from outside the same way, in turns
// with Varnel playing the same alone: an iteration is a window of each, and the ratios (Varnel's figure over the
// peer's; below 1, Varnel costs less) are the medians over the iterations. What the machine does moves either cost
// up to fourfold from one window to the next here; both playing at once would not do, since a second stream changes
// how often the server asks the first for data.
void BM_PeerPlaysTone(benchmark::State& State, std::vector<std::string> Command, std::vector<std::string> Environment)
{
    UseServer();
    std::vector<double> PeerCpu, PeerWakeups, CpuRatios, WakeupRatios;
    for (auto _ : State) {
        const auto Own = VarnelCostOver(Window());
        TPeerProcess Peer(Command, Environment);
        std::this_thread::sleep_for(WarmUp);
        const auto Theirs = Peer.Running() ? CostOver(Peer.Pid(), Window()) : std::nullopt;
        if (!Own || !Theirs || !Peer.Running()) {
            State.SkipWithError("the peer or Varnel did not play for the whole window");
            return;
        }
        PeerCpu.push_back(Theirs->CpuShare);
        PeerWakeups.push_back(Theirs->WakeupsPerSecond);
        CpuRatios.push_back(Own->CpuShare / Theirs->CpuShare);
        WakeupRatios.push_back(Own->WakeupsPerSecond / Theirs->WakeupsPerSecond);
    }
    ReportCost(State, {MedianOf(PeerCpu), MedianOf(PeerWakeups)});
    State.counters["varnel_cpu_ratio"] = MedianOf(CpuRatios);
    State.counters["varnel_wakeups_ratio"] = MedianOf(WakeupRatios);
}

// How late a change is heard: the tone steps from -100 dB to -6 dB, and the first sample above -20 dB is looked for
// on the monitor; the mean over the iterations is the time, the longest a counter.
void BM_ChangeDelay(benchmark::State& State, bool ThroughAlsa)
{
    UseServer();
    TMonitorWatch Watch("");
    std::unique_ptr<TWaveOutDriver> Driver;
    if (ThroughAlsa)
        Driver = std::make_unique<TAlsaWaveOut>(std::vector<std::string>{"default"});
    else
        Driver = std::make_unique<TPulseWaveOut>();
    TPlaying Playing(*Driver, CommonMode);
    Playing.Engine.SetLevel(-100);
    if (!Playing.Engine.Active() || !Watch.Listening())
        State.SkipWithError("the stream or the monitor did not open");
    std::this_thread::sleep_for(WarmUp);
    std::minstd_rand Draw(1);
    double Longest = 0;
    for (auto _ : State) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Draw() % 50));  // anywhere in a buffer
        Watch.Arm(0.1);
        const auto Changed = std::chrono::steady_clock::now();
        Playing.Engine.SetLevel(-6);
        while (!Watch.LoudAt() && std::chrono::steady_clock::now() < Changed + 5s)
            std::this_thread::sleep_for(1ms);
        if (!Watch.LoudAt()) {
            State.SkipWithError("the change never reached the monitor");
            break;
        }
        const std::chrono::duration<double> Delay = *Watch.LoudAt() - Changed;
        State.SetIterationTime(Delay.count());
        Longest = std::max(Longest, Delay.count() * 1000);
        Playing.Engine.SetLevel(-100);
        std::this_thread::sleep_for(400ms);  // the ring turns to the quiet tone again
    }
    State.counters["longest_ms"] = Longest;
}

// Peers and the ALSA path run by hand only (VARNEL_BENCH_PEERS=1): Debian's sox and alsa-utils, which CI does not
// install, and ALSA's pulse plugin (libasound2-plugins). Last the floor: a bare stream with Varnel's buffer.
bool RegisterByHand()
{
    constexpr int PeerTurns = 5;
    if (!std::getenv("VARNEL_BENCH_PEERS"))
        return false;
    const std::vector<std::string> Play{"play",  "-q", "-n", "-c",    "2",    "-r",
                                        "48000", "-b", "16", "synth", "sine", "1000"};
    benchmark::RegisterBenchmark("BM_PlayToneAlsaDefault/48k16", BM_PlayToneAlsaDefault)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PeerPlaysTone/sox_play_pulseaudio", BM_PeerPlaysTone, Play,
                                 std::vector<std::string>{"AUDIODRIVER=pulseaudio"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(PeerTurns);
    benchmark::RegisterBenchmark("BM_PeerPlaysTone/sox_play_alsa", BM_PeerPlaysTone, Play,
                                 std::vector<std::string>{"AUDIODRIVER=alsa", "AUDIODEV=default"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(PeerTurns);
    benchmark::RegisterBenchmark(
        "BM_PeerPlaysTone/speaker_test", BM_PeerPlaysTone,
        std::vector<std::string>{"speaker-test", "-t", "sine", "-f", "1000", "-D", "default", "-c", "2", "-r", "48000"},
        std::vector<std::string>{})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(PeerTurns);
    benchmark::RegisterBenchmark("BM_PeerPlaysTone/floor_client", BM_PeerPlaysTone,
                                 std::vector<std::string>{VARNEL_FLOOR_CLIENT,
                                                          std::to_string(PulseBuffer::Target.count()),
                                                          std::to_string(PulseBuffer::MinimumRequest.count())},
                                 std::vector<std::string>{})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(PeerTurns);
    for (const bool ThroughAlsa : {false, true})
        benchmark::RegisterBenchmark(ThroughAlsa ? "BM_ChangeDelay/alsa_default" : "BM_ChangeDelay/pulse_default",
                                     BM_ChangeDelay, ThroughAlsa)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    return true;
}
const bool ByHandRegistered = RegisterByHand();

}  // namespace
