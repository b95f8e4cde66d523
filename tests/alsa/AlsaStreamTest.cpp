// Streaming through the ALSA device layer with hand-made headers: order, reset, re-queueing, faults and pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "AlsaStream.h"
#include "AlsaWaveOut.h"
#include "DeviceTestSupport.h"
#include "PcmCallThreads.h"
#include "ProcessProbes.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

const TPCMFormat Mode{16, 8000, 1};
constexpr size_t FrameBytes = 2;
constexpr size_t BytesPerSecond = 8000 * FrameBytes;
// The capture device is a plugin over ALSA's null, which takes one period: its whole buffer, 50 ms.
constexpr auto DevicePeriod = 50ms;
// The worker sleeps once a period (for the clock, or on a device that blocks); more would be polling.
constexpr double WakeupsPerPeriodBound = 2;

double SecondsSince(steady_clock::time_point Start)
{
    return std::chrono::duration<double>(steady_clock::now() - Start).count();
}

class AlsaStreamTest : public testing::Test {
protected:
    // Device 0 captures into a file; device 1 writes into /dev/full, whose writes fail.
    AlsaStreamTest() : Driver({CaptureName(CaptureFile), CaptureName("/dev/full")}) {}

    void TearDown() override
    {
        if (Handle) {
            Log.Stop();
            EXPECT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
            for (TBlock& Block : Blocks)
                Driver.UnprepareHeader(Handle, &Block.Header);
            EXPECT_EQ(Driver.Close(Handle), MMSYSERR_NOERROR);
        }
    }

    void OpenDevice(uint32_t DeviceID)
    {
        const auto Format = WaveFormatOf(Mode);
        ASSERT_EQ(Driver.Open(&Handle, DeviceID, &Format.Format, &TDoneLog::Callback, Log.Context(),
                              CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT),
                  MMSYSERR_NOERROR);
    }

    WAVEHDR& AddBlock(double Seconds)
    {
        TBlock& Block = Blocks.emplace_back(static_cast<size_t>(Seconds * 8000) * FrameBytes,
                                            static_cast<char>(Blocks.size() * 31));
        EXPECT_EQ(Driver.PrepareHeader(Handle, &Block.Header), MMSYSERR_NOERROR);
        return Block.Header;
    }

    void WriteAll()
    {
        for (TBlock& Block : Blocks)
            ASSERT_EQ(Driver.Write(Handle, &Block.Header), MMSYSERR_NOERROR);
    }

    std::vector<WAVEHDR*> AllHeaders()
    {
        std::vector<WAVEHDR*> Headers;
        for (TBlock& Block : Blocks)
            Headers.push_back(&Block.Header);
        return Headers;
    }

    // Waits until the worker has handed audio to the capture file.
    bool WaitForCapture()
    {
        const auto Deadline = steady_clock::now() + 10s;
        while (std::filesystem::file_size(CaptureFile) == 0 && steady_clock::now() < Deadline)
            std::this_thread::sleep_for(5ms);
        return std::filesystem::file_size(CaptureFile) > 0;
    }

    TTempDir Dir;
    const std::filesystem::path CaptureFile = Dir.File("capture.raw");
    TDoneLog Log;  // outlives the device, whose worker calls it
    TAlsaWaveOut Driver;
    HWAVEOUT Handle = nullptr;
    std::deque<TBlock> Blocks;
};

TEST_F(AlsaStreamTest, PlaysHeadersInWriteOrderAndHandsEachBackOnce)
{
    OpenDevice(0);
    for (int I = 0; I < 5; ++I)
        AddBlock(0.05);
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(Blocks.size()));
    EXPECT_EQ(Log.Done(), AllHeaders());
    for (TBlock& Block : Blocks)
        EXPECT_EQ(Block.Header.dwFlags, WHDR_PREPARED | WHDR_DONE);

    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done().size(), Blocks.size());
    std::vector<char> Played;
    for (TBlock& Block : Blocks)
        Played.insert(Played.end(), Block.Memory.begin(), Block.Memory.end());
    const std::vector<char> Captured = ReadBytes(CaptureFile);
    ASSERT_FALSE(Captured.empty());
    ASSERT_LE(Captured.size(), Played.size());
    EXPECT_TRUE(std::equal(Captured.begin(), Captured.end(), Played.begin()));
}

// A reset in the middle of a long header stops at once and hands back that header and all behind it.
TEST_F(AlsaStreamTest, ResetStopsAtOnceAndHandsBackEveryQueuedHeader)
{
    OpenDevice(0);
    AddBlock(10.0);
    AddBlock(0.05);
    AddBlock(0.05);
    WriteAll();
    ASSERT_TRUE(WaitForCapture());

    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    EXPECT_EQ(Log.Done(), AllHeaders());
    for (TBlock& Block : Blocks)
        EXPECT_EQ(Block.Header.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_LT(std::filesystem::file_size(CaptureFile), Blocks[0].Memory.size());

    // The device plays again after the reset.
    ASSERT_EQ(Driver.Write(Handle, &Blocks[1].Header), MMSYSERR_NOERROR);
    ASSERT_TRUE(Log.WaitFor(Blocks.size() + 1));
    EXPECT_EQ(Log.Done().back(), &Blocks[1].Header);
}

// While the stream runs, its worker alone touches the PCM: a reset asks the worker to drop what the device holds
// and waits, rather than dropping from the resetting thread while the worker may be inside a write. (alsa-lib's
// own lock would hide such a second caller, and an environment variable turns that lock off.)
TEST_F(AlsaStreamTest, OnlyTheWorkerTouchesThePcmThroughWritesAndResets)
{
    OpenDevice(0);
    ArmPcmCallLog();
    AddBlock(10.0);
    AddBlock(0.05);
    WriteAll();
    ASSERT_TRUE(WaitForCapture());
    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);  // in the middle of the long header
    ASSERT_EQ(Driver.Write(Handle, &Blocks[1].Header), MMSYSERR_NOERROR);
    ASSERT_TRUE(Log.WaitFor(Blocks.size() + 1));
    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);  // with the worker idle
    DisarmPcmCallLog();

    const std::vector<std::thread::id> Callers = PcmCallThreads();
    ASSERT_EQ(Callers.size(), 1u);
    EXPECT_NE(Callers.front(), std::this_thread::get_id());
}

// A header the device fails on stays queued for the reset to hand back; the device takes nothing more, idles and
// still resets.
TEST_F(AlsaStreamTest, FailedWriteKeepsTheHeaderForTheResetAndLaterWritesFail)
{
    OpenDevice(1);
    WAVEHDR& Failing = AddBlock(1.0);
    WAVEHDR& Late = AddBlock(0.05);
    ASSERT_EQ(Driver.Write(Handle, &Failing), MMSYSERR_NOERROR);
    // Late queues behind the failing header, or is refused once the failure is known.
    const auto Deadline = steady_clock::now() + 10s;
    MMRESULT Result;
    while (((Result = Driver.Write(Handle, &Late)) == MMSYSERR_NOERROR || Result == WAVERR_STILLPLAYING)
           && steady_clock::now() < Deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(Result, MMSYSERR_ERROR);

    const double CpuBefore = ProcessCpuSeconds();
    const auto Start = steady_clock::now();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(ProcessCpuSeconds() - CpuBefore, IdleCpuShareBound * SecondsSince(Start));

    ASSERT_EQ(Driver.Reset(Handle), MMSYSERR_NOERROR);
    const auto Done = Log.Done();
    EXPECT_TRUE(Done == std::vector<WAVEHDR*>{&Failing} || Done == (std::vector<WAVEHDR*>{&Failing, &Late}));
    EXPECT_EQ(Failing.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(Driver.Write(Handle, &Late), MMSYSERR_ERROR);
}

// The file plugin takes data as fast as it comes; the worker still streams no faster than real time, asleep.
TEST_F(AlsaStreamTest, FreeRunningDeviceIsPacedByTheClock)
{
    constexpr double HeaderSeconds = 0.05;
    constexpr size_t Rounds = 8;
    constexpr double DeviceAheadSeconds = 0.1;  // what the device may take at once: its buffer and a period
    OpenDevice(0);
    AddBlock(HeaderSeconds);
    AddBlock(HeaderSeconds);
    Log.OnDone = [&](HWAVEOUT Done, WAVEHDR* Header) { Driver.Write(Done, Header); };
    const double CpuBefore = ProcessCpuSeconds();
    const auto Start = steady_clock::now();
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(Rounds));
    const double Elapsed = SecondsSince(Start);
    EXPECT_GE(Elapsed, Rounds * HeaderSeconds - DeviceAheadSeconds);
    EXPECT_LT(ProcessCpuSeconds() - CpuBefore, IdleCpuShareBound * Elapsed);
}

// The worker sleeps until there is something to do: never while nothing is queued, once a period while it plays.
TEST_F(AlsaStreamTest, WorkerWakesOncePerPeriodAndNeverWhileIdle)
{
    constexpr auto Span = 1s;
    std::thread([] {}).join();  // a sanitizer runtime starts its helper thread with the first thread of the process
    const std::vector<pid_t> Earlier = ThreadIds();
    OpenDevice(0);
    const std::vector<pid_t> StreamThreads = ThreadsStartedSince(Earlier);
    ASSERT_FALSE(StreamThreads.empty());
    ASSERT_TRUE(WaitUntil([&] { return AllAsleep(StreamThreads); })) << "the worker went to sleep once started";
    const uint64_t Idle = WakeupsOf(StreamThreads);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(WakeupsOf(StreamThreads), Idle);

    AddBlock(0.05);
    AddBlock(0.05);
    Log.OnDone = [&](HWAVEOUT Done, WAVEHDR* Header) { Driver.Write(Done, Header); };
    WriteAll();
    ASSERT_TRUE(Log.WaitFor(2));
    const uint64_t Playing = WakeupsOf(StreamThreads);
    std::this_thread::sleep_for(Span);
    EXPECT_LE(static_cast<double>(WakeupsOf(StreamThreads) - Playing), WakeupsPerPeriodBound * (Span / DevicePeriod));
}

struct TSizeCase {
    const char* Name;
    TPCMFormat Mode;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TSizeCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TSizeCase SizeCases[] = {
    {"Mono8Bit11k", {8, 11025, 1}},
    {"Stereo16Bit44k", {16, 44100, 2}},
    {"Stereo16Bit48k", {16, 48000, 2}},
    {"Stereo24Bit96k", {24, 96000, 2}},
};

class DeviceSizeTest : public testing::TestWithParam<TSizeCase> {};

// The device buffer holds at most one engine buffer at the shortest latency (50 ms), so that a re-rendered
// buffer is heard next; a plugin PCM such as null takes it as one period. The worker is woken, and the stream
// started, by one period.
TEST_P(DeviceSizeTest, BufferOfOneEngineBufferInOnePeriodThatWakesAndStarts)
{
    TPcm Pcm;
    ASSERT_EQ(OpenPlayback("varnel_null", Pcm), 0);
    const auto Format = WaveFormatOf(GetParam().Mode);
    const auto Spec = PcmSpecOf(&Format.Format);
    ASSERT_TRUE(Spec);
    const auto Sizes = Configure(Pcm.get(), SampleSpecOf(*Spec));
    ASSERT_TRUE(Sizes);
    const auto ShortestEngineBuffer = static_cast<snd_pcm_uframes_t>(GetParam().Mode.Rate / 20);
    EXPECT_EQ(Sizes->BufferFrames, ShortestEngineBuffer);
    EXPECT_EQ(Sizes->PeriodFrames, Sizes->BufferFrames);

    snd_pcm_sw_params_t* Params;
    snd_pcm_sw_params_alloca(&Params);
    ASSERT_EQ(snd_pcm_sw_params_current(Pcm.get(), Params), 0);
    snd_pcm_uframes_t AvailMin = 0;
    snd_pcm_uframes_t StartThreshold = 0;
    snd_pcm_sw_params_get_avail_min(Params, &AvailMin);
    snd_pcm_sw_params_get_start_threshold(Params, &StartThreshold);
    EXPECT_EQ(AvailMin, Sizes->PeriodFrames);
    EXPECT_EQ(StartThreshold, Sizes->PeriodFrames);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceSizeTest, testing::ValuesIn(SizeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
