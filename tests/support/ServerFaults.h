// The engine on a sound server when the server takes the stream away: the stream destroyed (a mixer kills it), its
// sink removed, the server stopped. Each is a lost device, once, with no thread left spinning and nothing left
// behind; Power works again afterwards, also on a sink that comes back under its name. The default output follows
// the server's default instead, and plays on when its sink goes. One suite for every back end that plays to a
// server: a test binary describes its server with a TFaultTarget and instantiates both suites once:
//   INSTANTIATE_TEST_SUITE_P(Pulse, ServerFault, testing::ValuesIn(Targets), FaultName);
//   INSTANTIATE_TEST_SUITE_P(Pulse, ServerRepeatedFault, RepeatedFaultCases(Targets), RepeatedFaultName);
// Include this header in one source file of the binary only: it defines the cases.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DeviceTestSupport.h"
#include "ProcessProbes.h"
#include "RelayDriver.h"
#include "RepeatedRounds.h"
#include "SimWaveOut.h"
#include "VarnelWave.h"
#include "WaitUntil.h"
#include "WaveOutDriverBase.h"

// A running server with one sink, its default, and the driver that plays to it; what the cases do to it.
class TFaultServer {
public:
    virtual ~TFaultServer() = default;
    virtual TWaveOutDriverBase& Driver() = 0;
    virtual bool AddSink(const std::string& Name, const std::string& Description) = 0;
    virtual bool RemoveSink(const std::string& Name) = 0;
    virtual bool SetDefaultSink(const std::string& Name) = 0;
    // Ends the stream of the open device at the server, as a mixer or pw-cli does.
    virtual bool DestroyStream(HWAVEOUT Device) = 0;
    // The stream plays into Sink.
    virtual bool PlaysOn(const std::string& Sink) = 0;
    // As a log-out or a crash ends the server, and as the next log-in starts it with the sink it started with.
    virtual void Stop() = 0;
    virtual bool Start() = 0;
};

struct TFaultTarget {
    const char* Name;
    std::string MainSink;  // the one the server starts with, its default
    std::function<std::unique_ptr<TFaultServer>()> MakeServer;
};

inline std::string FaultName(const testing::TestParamInfo<TFaultTarget>& Info) { return Info.param.Name; }

// A second sink the cases add, choose and take away.
inline const std::string SpareSink = "varnel_spare";
inline const std::string SpareDescription = "Varnel spare output";

class ServerFaultFixture {
protected:
    explicit ServerFaultFixture(const TFaultTarget& Target) : Target(Target), Server(Target.MakeServer())
    {
        Engine.SetMode({16, 48000, 2});
        Engine.SetOutputLostReport([this] { ++LossReports; });
    }

    // The device listed under this name.
    uint32_t DeviceNamed(const std::string& Name)
    {
        Server->Driver().Rescan();
        for (uint32_t Id = 0; Id < Server->Driver().GetNumDevs(); ++Id) {
            TWaveOutDevice Device;
            if (Server->Driver().GetDevice(Id, Device) == MMSYSERR_NOERROR && Device.Name == Name)
                return Id;
        }
        ADD_FAILURE() << Name << " is not listed";
        return 0;
    }

    // The ring keeps turning.
    bool RingTurns()
    {
        const size_t Since = Counted.Notifications();
        return WaitUntil([&] { return Counted.Notifications() > Since + 5; });
    }

    // Starts output on the device and waits until the server plays it into Sink.
    void PlayOn(const std::string& Name, const std::string& Sink)
    {
        Engine.SelectDevice(DeviceNamed(Name));
        Engine.SetActive(true);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(WaitUntil([&] { return Server->PlaysOn(Sink); })) << "not playing into " << Sink;
    }

    // Output failed for good, reported once; no thread of the driver spins meanwhile; the stop returns, and
    // leaves no thread behind.
    void ExpectLostAndStopped(const std::vector<pid_t>& ThreadsBefore)
    {
        ASSERT_TRUE(WaitUntil([this] { return Engine.OutputLost(); }));
        EXPECT_LT(CpuShareWhileIdle(std::chrono::milliseconds(300)), IdleCpuShareBound);
        EXPECT_EQ(LossReports.load(), 1);
        Engine.SetActive(false);
        EXPECT_FALSE(Engine.Active());
        EXPECT_TRUE(ThreadsStartedSince(ThreadsBefore).empty());
    }

    // Power works again: output starts and the ring turns.
    void ExpectPlaysAgainOn(const std::string& Name, const std::string& Sink)
    {
        PlayOn(Name, Sink);
        EXPECT_TRUE(RingTurns());
        EXPECT_FALSE(Engine.OutputLost());
        Engine.SetActive(false);
    }

    const TFaultTarget Target;
    std::unique_ptr<TFaultServer> Server;
    TRelayDriver Counted{Server->Driver()};
    const TUseDriver Use{Counted};
    TVarnel Engine;
    std::atomic<int> LossReports{0};
};

class ServerFault : public ServerFaultFixture, public testing::TestWithParam<TFaultTarget> {
protected:
    ServerFault() : ServerFaultFixture(GetParam()) {}
};

TEST_P(ServerFault, StreamDestroyed)
{
    const auto Threads = ThreadIds();
    PlayOn("default", Target.MainSink);
    ASSERT_TRUE(Server->DestroyStream(Engine.WaveOut()));
    ExpectLostAndStopped(Threads);
    ExpectPlaysAgainOn("default", Target.MainSink);
}

// A sink chosen by name is kept to: when it goes, the tone does not move elsewhere unasked.
TEST_P(ServerFault, ChosenSinkRemovedWhilePlaying)
{
    ASSERT_TRUE(Server->AddSink(SpareSink, SpareDescription));
    const auto Threads = ThreadIds();
    PlayOn(SpareSink, SpareSink);
    ASSERT_TRUE(Server->RemoveSink(SpareSink));
    ExpectLostAndStopped(Threads);
    EXPECT_FALSE(Server->PlaysOn(Target.MainSink));
    ExpectPlaysAgainOn(Target.MainSink, Target.MainSink);
}

// A USB interface unplugged while it plays and plugged in again: the sink comes back under its name, with a new
// identity at the server, and Power plays on it, not on what the driver knew of the old one.
TEST_P(ServerFault, ChosenSinkComesBackUnderItsName)
{
    ASSERT_TRUE(Server->AddSink(SpareSink, SpareDescription));
    const auto Threads = ThreadIds();
    PlayOn(SpareSink, SpareSink);
    ASSERT_TRUE(Server->RemoveSink(SpareSink));
    ExpectLostAndStopped(Threads);
    ASSERT_TRUE(Server->AddSink(SpareSink, SpareDescription));
    ExpectPlaysAgainOn(SpareSink, SpareSink);
    EXPECT_FALSE(Server->PlaysOn(Target.MainSink));
}

// The default output follows the server's default: when its sink goes, the stream moves on and the tone plays on.
TEST_P(ServerFault, DefaultOutputMovesOnWhenItsSinkGoes)
{
    ASSERT_TRUE(Server->AddSink(SpareSink, SpareDescription));
    ASSERT_TRUE(Server->SetDefaultSink(SpareSink));
    PlayOn("default", SpareSink);
    ASSERT_TRUE(Server->RemoveSink(SpareSink));
    EXPECT_TRUE(WaitUntil([this] { return Server->PlaysOn(Target.MainSink); })) << "not moved to the remaining sink";
    EXPECT_TRUE(RingTurns()) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    Engine.SetActive(false);
}

// The user picks another output in the desktop's settings while the tone plays: it moves there.
TEST_P(ServerFault, DefaultOutputFollowsTheUsersChoiceWhilePlaying)
{
    ASSERT_TRUE(Server->AddSink(SpareSink, SpareDescription));
    PlayOn("default", Target.MainSink);
    ASSERT_TRUE(Server->SetDefaultSink(SpareSink));
    EXPECT_TRUE(WaitUntil([this] { return Server->PlaysOn(SpareSink); })) << "still on the old output";
    EXPECT_TRUE(RingTurns()) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    Engine.SetActive(false);
}

// The server stops (and starts again, as after a crash or a log-out): lost, then Power plays on the new server.
TEST_P(ServerFault, ServerStoppedAndStartedAgain)
{
    const auto Threads = ThreadIds();
    PlayOn("default", Target.MainSink);
    Server->Stop();
    ExpectLostAndStopped(Threads);
    ASSERT_TRUE(Server->Start());
    ExpectPlaysAgainOn("default", Target.MainSink);
}

// Each fault met again and again, from Power to the loss and the stop, leaves the process as the first rounds left
// it: no heap kept, no thread, no open file.
struct TRepeatedFault {
    const char* Name;
    bool OnSpare;  // played on the spare sink, added before each round, by name; else on the default output
    std::function<void(TFaultServer&, HWAVEOUT)> Inflict;
};

inline const TRepeatedFault RepeatedFaults[] = {
    {"StreamDestroyed", false, [](TFaultServer& Server, HWAVEOUT Device) { Server.DestroyStream(Device); }},
    {"SinkRemoved", true, [](TFaultServer& Server, HWAVEOUT) { Server.RemoveSink(SpareSink); }},
    {"ServerRestarted", false,
     [](TFaultServer& Server, HWAVEOUT) {
         Server.Stop();
         Server.Start();
     }},
};

inline auto RepeatedFaultCases(const std::vector<TFaultTarget>& Targets)
{
    return testing::Combine(testing::ValuesIn(Targets), testing::ValuesIn(RepeatedFaults));
}

inline std::string RepeatedFaultName(const testing::TestParamInfo<std::tuple<TFaultTarget, TRepeatedFault>>& Info)
{
    return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
}

class ServerRepeatedFault : public ServerFaultFixture,
                            public testing::TestWithParam<std::tuple<TFaultTarget, TRepeatedFault>> {
protected:
    ServerRepeatedFault() : ServerFaultFixture(std::get<0>(GetParam())) {}

    void Round()
    {
        const TRepeatedFault& Fault = std::get<1>(GetParam());
        if (Fault.OnSpare) {
            Server->AddSink(SpareSink, SpareDescription);
            PlayOn(SpareSink, SpareSink);
        } else {
            PlayOn("default", Target.MainSink);
        }
        Fault.Inflict(*Server, Engine.WaveOut());
        ASSERT_TRUE(WaitUntil([this] { return Engine.OutputLost(); }));
        Engine.SetActive(false);
    }
};

TEST_P(ServerRepeatedFault, LeavesNothingBehind)
{
    constexpr int Rounds = 5;
    ExpectRoundsLeaveNothing([this] { Round(); }, Rounds);
    EXPECT_EQ(LossReports.load(), Rounds + 2);
}
