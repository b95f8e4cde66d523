// What reaches the server's sink equals the engine's rendering byte for byte: the tone, a frequency change and the
// glide-out of a stop, recorded from the monitor of a sink that runs at the stream's own format.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "DeviceTestSupport.h"
#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "RelayDriver.h"
#include "RingAudio.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

struct TCaptureCase {
    const char* Name;
    TPCMFormat Mode;
    TNullSink Sink;  // of the same format, so that the server converts nothing
};

class PulseCaptureTest : public testing::TestWithParam<TCaptureCase> {
public:
    PulseCaptureTest()
    {
        Engine.SelectDevice(0);
        Engine.SetMode(GetParam().Mode);
    }

    TRingSize Ring() const { return RingSize(Engine.PreBuffer(), Engine.Latency(), Engine.WaveFormat()); }

    bool WaitForNotifications(size_t Count)
    {
        return WaitUntil([&] { return Counted.Notifications() >= Count; });
    }

    TTempDir Dir;
    TPulseDaemon Daemon{{GetParam().Sink}};
    TPulseWaveOut Driver{Daemon.Server()};
    TRelayDriver Counted{Driver};
    const TUseDriver Use{Counted};
    TVarnel Engine;
};

// Where the stream begins in the recording: the sink played silence before it, and the tone's first samples may
// be silent too, so its first buffer's first tenth is looked for.
size_t StreamStart(const std::vector<char>& Recorded, const std::vector<char>& Expected, size_t BufferBytes)
{
    const auto Probe = Expected.begin() + static_cast<ptrdiff_t>(BufferBytes / 10);
    return static_cast<size_t>(std::search(Recorded.begin(), Recorded.end(), Expected.begin(), Probe)
                               - Recorded.begin());
}

// Plays the tone, changes its frequency once the ring has turned, stops, and compares what the sink played with
// the engine's rendering. A run in which the server ran dry (a loaded machine can hold the loop thread past the
// 37 ms the server has left when it asks) has silence in the middle and says nothing about the bytes; it is run
// again, a few times at most.
class PulseCaptureRun {
public:
    explicit PulseCaptureRun(PulseCaptureTest& Test) : Test(Test) {}
    // False when the server ran dry during the run.
    bool Play(const std::filesystem::path& File);
    void ExpectTheEnginesRendering() const;

private:
    PulseCaptureTest& Test;
    std::vector<char> Recorded;
    size_t Before = 0;
    TRingAudio::TStream Old;
};

TEST_P(PulseCaptureTest, SinkReceivesTheEnginesRenderingAcrossAChangeAndTheStop)
{
    constexpr int Attempts = 3;
    PulseCaptureRun Run(*this);
    bool Played = false;
    for (int Attempt = 0; Attempt < Attempts && !Played && !HasFatalFailure(); ++Attempt)
        Played = Run.Play(Dir.File("monitor" + std::to_string(Attempt) + ".raw"));
    ASSERT_TRUE(Played) << "the server ran dry in every run";
    Run.ExpectTheEnginesRendering();
}

bool PulseCaptureRun::Play(const std::filesystem::path& File)
{
    TVarnel& Engine = Test.Engine;
    TMonitorRecording Recording(Test.Daemon, Test.GetParam().Sink, File);
    EXPECT_TRUE(Recording.Started());
    Engine.SetFrequency(1000);
    Engine.SetActive(true);
    EXPECT_TRUE(Engine.Active());
    const size_t BufferBytes = Test.Ring().BufferBytes;

    // The ring turns once, so that buffers re-queued from inside the notification play before the change.
    const size_t Start = Test.Counted.Notifications();
    EXPECT_TRUE(Test.WaitForNotifications(Start + Test.Ring().Count + 1));
    Before = Test.Counted.Notifications() - Start;
    Old = TRingAudio(Engine).Stream({}, Before + 20, BufferBytes);
    Engine.SetFrequency(440);
    EXPECT_TRUE(Test.WaitForNotifications(Test.Counted.Notifications() + 3));
    const bool RanDry = Test.Driver.Underruns(Engine.WaveOut()) > 0;
    Engine.SetActive(false);
    const uintmax_t AtStop = Recording.Bytes();
    EXPECT_TRUE(WaitUntil([&] { return Recording.Bytes() > AtStop + 2 * BufferBytes; }));
    Recorded = Recording.Stop();
    return !RanDry;
}

void PulseCaptureRun::ExpectTheEnginesRendering() const
{
    const size_t BufferBytes = Test.Ring().BufferBytes;
    const size_t Start = StreamStart(Recorded, Old.Bytes, BufferBytes);
    ASSERT_LT(Start, Recorded.size()) << "the tone's first buffer never reached the sink";
    const std::vector<char> Played(Recorded.begin() + static_cast<ptrdiff_t>(Start), Recorded.end());
    const size_t FirstDifference =
        std::mismatch(Played.begin(), Played.end(), Old.Bytes.begin(), Old.Bytes.end()).first - Played.begin();
    const size_t ChangedBuffer = FirstDifference / BufferBytes;
    EXPECT_GE(ChangedBuffer, Before) << "the old tone, byte for byte, until the change";
    ASSERT_LT(ChangedBuffer, Old.Starts.size());
    // From there the new tone, going on from the old one's state, until the stop glides it out to silence.
    const std::string Shape = ToneShape(Test.Engine, Played, ChangedBuffer * BufferBytes,
                                        static_cast<uint32_t>(BufferBytes), Old.Starts[ChangedBuffer]);
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PulseCaptureTest,
    testing::Values(TCaptureCase{"S16At48k", {16, 48000, 2}, {"varnel_capture", "Capture", "s16le", 48000, 2}},
                    TCaptureCase{"S24At96k", {24, 96000, 2}, {"varnel_capture", "Capture", "s24le", 96000, 2}}),
    [](const auto& Case) { return std::string(Case.param.Name); });

}  // namespace
