// What reaches a sound server's sink equals the engine's rendering byte for byte: the tone, a frequency change and
// the glide-out of a stop, recorded from the monitor of a sink that runs at the stream's own format. One suite for
// every back end that plays to a server with a pulse protocol to record from; a test binary describes its server
// and driver with TCaptureTarget and instantiates the suite once:
//   INSTANTIATE_TEST_SUITE_P(Pulse, SinkCapture, testing::ValuesIn(Targets), CaptureTargetName);
// Include this header in one source file of the binary only: it defines the case.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "PulseDaemon.h"
#include "RelayDriver.h"
#include "RingAudio.h"
#include "SimWaveOut.h"
#include "TempDir.h"
#include "VarnelWave.h"
#include "WaitUntil.h"
#include "WaveOutDriverBase.h"

// A running server with the sink, and the driver that plays to it.
struct TCaptureBench {
    std::shared_ptr<void> Server;  // kept until the driver has gone
    std::unique_ptr<TWaveOutDriverBase> Driver;
    std::string PulseAddress;  // where the recorders connect
    int RecorderLatencyMsec;   // a recorder's latency: on PipeWire it sets the graph's quantum while it records
};

struct TCaptureTarget {
    const char* Name;
    TPCMFormat Mode;
    TNullSink Recorded;  // the sink as the pulse protocol names it, and the format its monitor is recorded in
    std::function<TCaptureBench()> MakeBench;
};

inline std::string CaptureTargetName(const testing::TestParamInfo<TCaptureTarget>& Info) { return Info.param.Name; }

class SinkCapture : public testing::TestWithParam<TCaptureTarget> {
protected:
    SinkCapture()
    {
        Engine.SelectDevice(0);
        Engine.SetMode(GetParam().Mode);
    }

    TTempDir Dir;
    TCaptureBench Bench = GetParam().MakeBench();
    TRelayDriver Counted{*Bench.Driver};
    const TUseDriver Use{Counted};
    TVarnel Engine;
};

// One run: plays the tone, changes its frequency once the ring has turned, stops, and keeps what two recorders
// of the sink's monitor heard. Two, because a recorder is a client of the server without real-time priority and
// can lose a piece of the monitor on a loaded machine (about one run in eight here under a load of 15), while the
// sink itself plays one thing: where the recorders disagree, a recorder failed; where both heard the same wrong
// audio, the sink played it.
class TCaptureRun {
public:
    TCaptureRun(const TNullSink& Sink, TVarnel& Engine, TRelayDriver& Counted, TCaptureBench& Bench)
        : Sink(Sink), Engine(Engine), Counted(Counted), Bench(Bench)
    {
    }

    // False when the stream ran dry during the run, as the driver counts it: the engine was held past what the
    // server had left, and the gap of silence says nothing about the bytes.
    bool Play(const std::filesystem::path& First, const std::filesystem::path& Second);

    // Empty when recording Which (0 or 1) holds the engine's rendering from the stream's start; else what differed.
    std::string Difference(int Which) const;

    // Both recordings hold the same audio from their first sound, as far as the shorter goes.
    bool RecordersAgree() const;

private:
    bool WaitForNotifications(size_t Count)
    {
        return WaitUntil([&] { return Counted.Notifications() >= Count; });
    }
    std::vector<char> Played(int Which) const;

    const TNullSink& Sink;  // the one recorded, in the format it is recorded in
    TVarnel& Engine;
    TRelayDriver& Counted;
    TCaptureBench& Bench;
    TRingSize Ring{};  // of the format the device opened
    std::vector<char> Recorded[2];
    size_t Before = 0;
    TRingAudio::TStream Old;
};

inline bool TCaptureRun::Play(const std::filesystem::path& First, const std::filesystem::path& Second)
{
    TMonitorRecording RecordingA(Bench.PulseAddress, Sink, First, Bench.RecorderLatencyMsec);
    TMonitorRecording RecordingB(Bench.PulseAddress, Sink, Second, Bench.RecorderLatencyMsec);
    EXPECT_TRUE(RecordingA.Started());
    EXPECT_TRUE(RecordingB.Started());
    Engine.SetFrequency(1000);
    Engine.SetActive(true);
    EXPECT_TRUE(Engine.Active());
    Ring = RingSize(Engine.PreBuffer(), Engine.Latency(), Engine.WaveFormat());
    const uint64_t DryBefore = Bench.Driver->Underruns(Engine.WaveOut());

    // The ring turns once, so that buffers re-queued from inside the notification play before the change.
    const size_t Start = Counted.Notifications();
    EXPECT_TRUE(WaitForNotifications(Start + Ring.Count + 1));
    Before = Counted.Notifications() - Start;
    Old = TRingAudio(Engine).Stream({}, Before + 20, Ring.BufferBytes);
    Engine.SetFrequency(440);
    EXPECT_TRUE(WaitForNotifications(Counted.Notifications() + 3));
    const bool RanDry = Bench.Driver->Underruns(Engine.WaveOut()) > DryBefore;
    Engine.SetActive(false);
    const uintmax_t AtStopA = RecordingA.Bytes(), AtStopB = RecordingB.Bytes();
    EXPECT_TRUE(WaitUntil([&] {
        return RecordingA.Bytes() > AtStopA + 2 * Ring.BufferBytes
               && RecordingB.Bytes() > AtStopB + 2 * Ring.BufferBytes;
    }));
    Recorded[0] = RecordingA.Stop();
    Recorded[1] = RecordingB.Stop();
    return !RanDry;
}

// The recording from where the stream begins in it: the sink played silence before, and the tone's first samples
// may be silent too, so its first buffer's first tenth is looked for. Empty when it is not there.
inline std::vector<char> TCaptureRun::Played(int Which) const
{
    const std::vector<char>& From = Recorded[Which];
    const auto Probe = Old.Bytes.begin() + static_cast<ptrdiff_t>(Ring.BufferBytes / 10);
    const auto Start = std::search(From.begin(), From.end(), Old.Bytes.begin(), Probe);
    return {Start, From.end()};
}

inline std::string TCaptureRun::Difference(int Which) const
{
    const std::vector<char> Heard = Played(Which);
    if (Heard.empty())
        return "the tone's first buffer never reached the sink";
    const size_t BufferBytes = Ring.BufferBytes;
    const size_t FirstDifference =
        std::mismatch(Heard.begin(), Heard.end(), Old.Bytes.begin(), Old.Bytes.end()).first - Heard.begin();
    const size_t ChangedBuffer = FirstDifference / BufferBytes;
    if (ChangedBuffer < Before || ChangedBuffer >= Old.Starts.size())
        return "the old tone differs in buffer " + std::to_string(ChangedBuffer) + ", before the change";
    // From there the new tone, going on from the old one's state, until the stop glides it out to silence.
    const std::string Shape = ToneShape(Engine, Heard, ChangedBuffer * BufferBytes, static_cast<uint32_t>(BufferBytes),
                                        Old.Starts[ChangedBuffer]);
    return std::regex_match(Shape, std::regex("T+G+")) ? "" : "after the change, buffer by buffer: " + Shape;
}

// Each recording from its first sound (the recorders started at different moments, both in the silence before the
// stream), compared as far as the shorter goes: silence in both agrees too.
inline bool TCaptureRun::RecordersAgree() const
{
    const auto FromFirstSound = [](const std::vector<char>& Recording) {
        return std::find_if(Recording.begin(), Recording.end(), [](char Byte) { return Byte != 0; });
    };
    const auto A = FromFirstSound(Recorded[0]), B = FromFirstSound(Recorded[1]);
    const ptrdiff_t Common = std::min(Recorded[0].end() - A, Recorded[1].end() - B);
    return std::equal(A, A + Common, B);
}

// A run is exact when either recording holds the engine's rendering: no recorder makes up the right bytes. A run
// whose two recordings agree on something else fails at once, for the sink played it; only a run that ran dry or
// whose recorders disagree says nothing and is made again, a few times at most.
TEST_P(SinkCapture, SinkReceivesTheEnginesRenderingAcrossAChangeAndTheStop)
{
    constexpr int Attempts = 4;
    TCaptureRun Run(GetParam().Recorded, Engine, Counted, Bench);
    std::vector<std::string> Unheard;
    for (int Attempt = 0; Attempt < Attempts && !HasFatalFailure(); ++Attempt) {
        const std::string Name = "monitor" + std::to_string(Attempt);
        if (!Run.Play(Dir.File(Name + "a.raw"), Dir.File(Name + "b.raw"))) {
            Unheard.push_back("the stream ran dry");
            continue;
        }
        const std::string Difference = Run.Difference(0);
        if (Difference.empty() || Run.Difference(1).empty())
            return;
        if (Run.RecordersAgree()) {
            ADD_FAILURE() << "both recorders heard the sink play other audio: " << Difference;
            return;
        }
        Unheard.push_back("the recorders disagree: " + Difference + "; " + Run.Difference(1));
    }
    ADD_FAILURE() << "no run of " << Attempts << " was heard whole: " << testing::PrintToString(Unheard);
}
