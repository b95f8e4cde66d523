// PipeWire back end costs, in one run on a private PipeWire with its session manager and pulse server: Varnel native,
// Varnel through the pulse server, `sox play` through the pulse server and the bare libpulse stream, each playing a
// 1 kHz tone at 16-bit 48 kHz stereo in turns; what the client and each server process cost over the same window.
// Then how late a level step reaches the sink's monitor, natively and through the pulse server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MonitorWatch.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "ProcessCost.h"
#include "PulseStream.h"
#include "PulseWaveOut.h"
#include "VarnelWave.h"

namespace {

using namespace std::chrono_literals;

const TPCMFormat Mode{16, 48000, 2};
constexpr auto WarmUp = 1s;  // past the start, which renders the ring and opens the stream
const std::vector<std::string> Servers{"pipewire", "pipewire-pulse", "wireplumber"};

// The private graph everything plays on, started once; PULSE_SERVER and PIPEWIRE_REMOTE point this process and the
// peers at it.
TPipeWireDaemon& Graph()
{
    static TPipeWireDaemon Running({.Sinks = {{"varnel_bench", "Bench"}}, .WithPulse = true});
    static const bool Pointed = [] {
        setenv("PULSE_SERVER", Running.PulseServer().c_str(), 1);
        setenv("PIPEWIRE_REMOTE", Running.Remote().c_str(), 1);
        return true;
    }();
    (void)Pointed;
    return Running;
}

std::chrono::duration<double> Window()
{
    const char* Seconds = std::getenv("VARNEL_BENCH_SECONDS");
    return std::chrono::duration<double>(Seconds && *Seconds ? std::atof(Seconds) : 10.0);
}

// The engine with its default ring (50 ms buffers) on the default output of a driver of its own.
class TVarnelPlaying {
public:
    explicit TVarnelPlaying(std::unique_ptr<TWaveOutDriver> Made) : Driver(std::move(Made))
    {
        UseWaveOutDriver(Driver.get());
        Engine.SelectDevice(0);
        Engine.SetMode(Mode);
        Engine.SetActive(true);
    }
    ~TVarnelPlaying()
    {
        Engine.SetActive(false);
        UseWaveOutDriver(nullptr);
    }
    TVarnelPlaying(const TVarnelPlaying&) = delete;
    TVarnelPlaying& operator=(const TVarnelPlaying&) = delete;

    std::unique_ptr<TWaveOutDriver> Driver;
    TVarnel Engine;
};

// One player while it plays: this process (Varnel) or a peer's.
struct TPlayer {
    std::unique_ptr<TVarnelPlaying> Varnel;
    std::unique_ptr<TPeerProcess> Peer;
    pid_t Pid() const { return Peer ? Peer->Pid() : 0; }
    bool Playing() const { return Peer ? Peer->Running() : Varnel->Engine.Active(); }
};

using TStart = std::function<TPlayer()>;

TPlayer VarnelNative() { return {std::make_unique<TVarnelPlaying>(std::make_unique<TPipeWireWaveOut>()), nullptr}; }
TPlayer VarnelPulse() { return {std::make_unique<TVarnelPlaying>(std::make_unique<TPulseWaveOut>()), nullptr}; }

TStart PeerOf(std::vector<std::string> Command, std::vector<std::string> Environment)
{
    return [=] { return TPlayer{nullptr, std::make_unique<TPeerProcess>(Command, Environment)}; };
}

double MedianOf(std::vector<double> Values)
{
    std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
    return Values[Values.size() / 2];
}

// Each player in turn, a window each, every iteration: the client's CPU share and wake-ups, each server's CPU
// share, and the whole system's (client and servers); medians over the iterations, reported per player. What the
// machine does moves a window's cost severalfold, so the players take turns within an iteration.
void BM_TonesOnPipeWire(benchmark::State& State, std::vector<std::pair<std::string, TStart>> Players)
{
    TPipeWireDaemon& Daemon = Graph();
    std::vector<pid_t> ServerPids;
    for (const std::string& Name : Servers)
        ServerPids.push_back(Daemon.ProcessId(Name));
    std::map<std::string, std::vector<double>> Figures;
    for (auto _ : State)
        for (const auto& [Name, Start] : Players) {
            TPlayer Player = Start();
            std::this_thread::sleep_for(WarmUp);
            std::vector<pid_t> Measured{Player.Pid()};
            Measured.insert(Measured.end(), ServerPids.begin(), ServerPids.end());
            const auto Costs = CostsOver(Measured, Window());
            if (!Player.Playing() || std::any_of(Costs.begin(), Costs.end(), [](const auto& Cost) { return !Cost; })) {
                State.SkipWithError((Name + " did not play for the whole window").c_str());
                return;
            }
            double System = Costs[0]->CpuShare;
            Figures[Name + "_cpu_%"].push_back(100 * Costs[0]->CpuShare);
            Figures[Name + "_wakeups_per_s"].push_back(Costs[0]->WakeupsPerSecond);
            for (size_t I = 0; I < Servers.size(); ++I) {
                Figures[Name + "_" + Servers[I] + "_cpu_%"].push_back(100 * Costs[I + 1]->CpuShare);
                System += Costs[I + 1]->CpuShare;
            }
            Figures[Name + "_system_cpu_%"].push_back(100 * System);
        }
    for (const auto& [Name, Values] : Figures)
        State.counters[Name] = MedianOf(Values);
}

// How late a change is heard: the tone steps from -100 dB to -6 dB, and the first sample above -20 dB is looked for
// on the default output's monitor (through the pulse server); the mean over the iterations is the time, the
// longest a counter.
void BM_ChangeDelay(benchmark::State& State, TStart Start)
{
    Graph();
    TMonitorWatch Watch("");
    TPlayer Player = Start();
    TVarnel& Engine = Player.Varnel->Engine;
    Engine.SetLevel(-100);
    if (!Engine.Active() || !Watch.Listening())
        State.SkipWithError("the stream or the monitor did not open");
    std::this_thread::sleep_for(WarmUp);
    std::minstd_rand Draw(1);
    double Longest = 0;
    for (auto _ : State) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Draw() % 50));  // anywhere in a buffer
        Watch.Arm(0.1);
        const auto Changed = std::chrono::steady_clock::now();
        Engine.SetLevel(-6);
        while (!Watch.LoudAt() && std::chrono::steady_clock::now() < Changed + 5s)
            std::this_thread::sleep_for(1ms);
        if (!Watch.LoudAt()) {
            State.SkipWithError("the change never reached the monitor");
            break;
        }
        const std::chrono::duration<double> Delay = *Watch.LoudAt() - Changed;
        State.SetIterationTime(Delay.count());
        Longest = std::max(Longest, Delay.count() * 1000);
        Engine.SetLevel(-100);
        std::this_thread::sleep_for(400ms);  // the ring turns to the quiet tone again
    }
    State.counters["longest_ms"] = Longest;
}

bool Register()
{
    constexpr int Turns = 3;
    const std::vector<std::string> Play{"play",  "-q", "-n", "-c",    "2",    "-r",
                                        "48000", "-b", "16", "synth", "sine", "1000"};
    const std::vector<std::pair<std::string, TStart>> Players{
        {"varnel_native", VarnelNative},
        {"varnel_pulse", VarnelPulse},
        {"sox_play", PeerOf(Play, {"AUDIODRIVER=pulseaudio"})},
        {"bare_libpulse", PeerOf({VARNEL_FLOOR_CLIENT, std::to_string(PulseBuffer::Target.count()),
                                  std::to_string(PulseBuffer::MinimumRequest.count())},
                                 {})},
    };
    benchmark::RegisterBenchmark("BM_TonesOnPipeWire", BM_TonesOnPipeWire, Players)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Turns);
    for (const auto& [Name, Start] : {std::pair<std::string, TStart>{"native", VarnelNative}, {"pulse", VarnelPulse}})
        benchmark::RegisterBenchmark(("BM_ChangeDelay/" + Name).c_str(), BM_ChangeDelay, Start)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    return true;
}
const bool Registered = Register();

}  // namespace
