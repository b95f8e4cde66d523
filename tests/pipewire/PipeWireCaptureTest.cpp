// What reaches the graph's sink equals the engine's rendering byte for byte where the graph runs at the stream's
// rate: the tone, a frequency change and the glide-out of a stop, recorded from the monitor of a 48 kHz sink
// through PipeWire's pulse server, in the stream's own format (the graph's float samples carry it exactly).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "PulseDaemon.h"
#include "RelayDriver.h"
#include "RingAudio.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

const TPipeWireSink Sink{"varnel_capture", "Capture"};

struct TCaptureCase {
    const char* Name;
    TPCMFormat Mode;
    TNullSink Recorded;  // the sink as the pulse server names it, and the format its monitor is recorded in
};

class PipeWireCaptureTest : public testing::TestWithParam<TCaptureCase> {
public:
    PipeWireCaptureTest()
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
    TPipeWireDaemon Daemon{{.Sinks = {Sink}, .WithPulse = true}};
    TPipeWireWaveOut Driver{Daemon.Remote()};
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
// the engine's rendering. A run that the machine disturbed says nothing about the bytes: the stream ran dry (the
// engine held past a cycle of the graph), or the recorder, a client of the pulse server without real-time priority,
// lost a piece of the monitor (on this shared machine, under a load of 15, about one run in eight). So the test asks
// for one exact run of three: a fault of the driver (a byte out of place, a header handed back early) spoils every
// run.
class PipeWireCaptureRun {
public:
    explicit PipeWireCaptureRun(PipeWireCaptureTest& Test) : Test(Test) {}
    // False when the stream ran dry during the run.
    bool Play(const std::filesystem::path& File);
    // Empty when the sink received the engine's rendering; else what differed.
    std::string Difference() const;

private:
    PipeWireCaptureTest& Test;
    std::vector<char> Recorded;
    size_t Before = 0;
    TRingAudio::TStream Old;
};

TEST_P(PipeWireCaptureTest, SinkReceivesTheEnginesRenderingAcrossAChangeAndTheStop)
{
    constexpr int Attempts = 3;
    PipeWireCaptureRun Run(*this);
    std::vector<std::string> Differences;
    for (int Attempt = 0; Attempt < Attempts && !HasFatalFailure(); ++Attempt) {
        const bool Played = Run.Play(Dir.File("monitor" + std::to_string(Attempt) + ".raw"));
        const std::string Difference = Played ? Run.Difference() : "the stream ran dry";
        if (Difference.empty())
            return;
        Differences.push_back(Difference);
    }
    ADD_FAILURE() << "no run of " << Attempts << " was exact: " << testing::PrintToString(Differences);
}

bool PipeWireCaptureRun::Play(const std::filesystem::path& File)
{
    TVarnel& Engine = Test.Engine;
    // A recorder as patient as the stream keeps the graph's quantum at the stream's own.
    TMonitorRecording Recording(Test.Daemon.PulseServer(), Test.GetParam().Recorded, File, 50);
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

std::string PipeWireCaptureRun::Difference() const
{
    const size_t BufferBytes = Test.Ring().BufferBytes;
    const size_t Start = StreamStart(Recorded, Old.Bytes, BufferBytes);
    if (Start >= Recorded.size())
        return "the tone's first buffer never reached the sink";
    const std::vector<char> Played(Recorded.begin() + static_cast<ptrdiff_t>(Start), Recorded.end());
    const size_t FirstDifference =
        std::mismatch(Played.begin(), Played.end(), Old.Bytes.begin(), Old.Bytes.end()).first - Played.begin();
    const size_t ChangedBuffer = FirstDifference / BufferBytes;
    if (ChangedBuffer < Before || ChangedBuffer >= Old.Starts.size())
        return "the old tone differs in buffer " + std::to_string(ChangedBuffer) + ", before the change";
    // From there the new tone, going on from the old one's state, until the stop glides it out to silence.
    const std::string Shape = ToneShape(Test.Engine, Played, ChangedBuffer * BufferBytes,
                                        static_cast<uint32_t>(BufferBytes), Old.Starts[ChangedBuffer]);
    return std::regex_match(Shape, std::regex("T+G+")) ? "" : "after the change, buffer by buffer: " + Shape;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PipeWireCaptureTest,
    testing::Values(TCaptureCase{"S16At48k", {16, 48000, 2}, {Sink.Name, Sink.Description, "s16le", 48000, 2}},
                    TCaptureCase{"S24At48k", {24, 48000, 2}, {Sink.Name, Sink.Description, "s24le", 48000, 2}}),
    [](const auto& Case) { return std::string(Case.param.Name); });

}  // namespace
