// ALSA device layer costs: listing the devices (at start and on opening the list), steady streaming through `null`,
// and the longest notification.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "FmtPCM.h"
#include "VarnelWave.h"

namespace {

const TPCMFormat HighMode{24, 96000, 2};
constexpr double AudioSecondsPerRound = 1.0;

double ProcessCpuSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return Time.tv_sec + Time.tv_nsec * 1e-9;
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

// Process CPU time per second of audio while the engine streams 96 kHz 24-bit stereo with default ring settings.
void BM_StreamNull96k24(benchmark::State& State)
{
    TAlsaWaveOut Driver(std::vector<std::string>{"null"});
    UseWaveOutDriver(&Driver);
    {
        TVarnel Engine;
        Engine.SelectDevice(0);
        Engine.SetMode(HighMode);
        Engine.SetActive(true);
        if (!Engine.Active())
            State.SkipWithError("the null PCM did not open");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the start, which renders the ring
        double Cpu = 0;
        for (auto _ : State) {
            const double Before = ProcessCpuSeconds();
            std::this_thread::sleep_for(std::chrono::duration<double>(AudioSecondsPerRound));
            Cpu += ProcessCpuSeconds() - Before;
        }
        State.counters["cpu_per_audio_s"] = Cpu / (AudioSecondsPerRound * State.iterations());
        State.counters["xruns"] = static_cast<double>(Driver.Xruns(Engine.WaveOut()));
        Engine.SetActive(false);
    }
    UseWaveOutDriver(nullptr);
}
BENCHMARK(BM_StreamNull96k24)->Unit(benchmark::kMillisecond)->Iterations(3);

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
            RenderSine(Engine, Memory.data(), Frames, Render);
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_LongestNotification96k24)->Unit(benchmark::kMillisecond);

}  // namespace
