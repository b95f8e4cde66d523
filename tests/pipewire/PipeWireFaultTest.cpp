// The engine on PipeWire when the graph takes the stream away: its node destroyed, its sink removed, the servers
// stopped. Each is a lost device, once, with no thread left spinning and nothing left behind; Power works again
// afterwards. The default output follows the graph's default instead, and plays on when its sink goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "ProcessProbes.h"
#include "RelayDriver.h"
#include "RepeatedRounds.h"
#include "SimWaveOut.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;

const TPipeWireSink Main{"varnel_test", "Varnel test output"};
const TPipeWireSink Spare{"varnel_spare", "Varnel spare output"};
// The stream's node name, as the graph lists it.
const std::string StreamNode = "varnel";

class PipeWireFaultTest : public testing::Test {
protected:
    PipeWireFaultTest()
    {
        Engine.SetMode({16, 48000, 2});
        Engine.SetOutputLostReport([this] { ++LossReports; });
    }

    // The device listed under this name.
    uint32_t DeviceNamed(const std::string& Name)
    {
        Driver.Rescan();
        for (uint32_t Id = 0; Id < Driver.GetNumDevs(); ++Id) {
            TWaveOutDevice Device;
            if (Driver.GetDevice(Id, Device) == MMSYSERR_NOERROR && Device.Name == Name)
                return Id;
        }
        ADD_FAILURE() << Name << " is not listed";
        return 0;
    }

    bool PlaysOn(const std::string& Sink)
    {
        const auto Nodes = Daemon.NodesPlayingOn(Sink);
        return std::find(Nodes.begin(), Nodes.end(), StreamNode) != Nodes.end();
    }

    // The ring keeps turning.
    bool PlaysOn()
    {
        const size_t Since = Counted.Notifications();
        return WaitUntil([&] { return Counted.Notifications() > Since + 5; });
    }

    // Starts output on the device and waits until the graph plays it on Sink.
    void PlayOn(const std::string& Name, const std::string& Sink)
    {
        Engine.SelectDevice(DeviceNamed(Name));
        Engine.SetActive(true);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(WaitUntil([&] { return PlaysOn(Sink); })) << "not linked to " << Sink;
    }

    // Output failed for good, reported once; no thread of the driver spins meanwhile; the stop returns, and
    // leaves no thread behind.
    void ExpectLostAndStopped(const std::vector<pid_t>& ThreadsBefore)
    {
        ASSERT_TRUE(WaitUntil([this] { return Engine.OutputLost(); }));
        EXPECT_LT(CpuShareWhileIdle(300ms), IdleCpuShareBound);
        EXPECT_EQ(LossReports.load(), 1);
        Engine.SetActive(false);
        EXPECT_FALSE(Engine.Active());
        EXPECT_TRUE(ThreadsStartedSince(ThreadsBefore).empty());
    }

    // Power works again: output starts and the ring turns.
    void ExpectPlaysAgainOn(const std::string& Name, const std::string& Sink)
    {
        PlayOn(Name, Sink);
        EXPECT_TRUE(PlaysOn());
        EXPECT_FALSE(Engine.OutputLost());
        Engine.SetActive(false);
    }

    TPipeWireDaemon Daemon{{.Sinks = {Main}}};
    TPipeWireWaveOut Driver{Daemon.Remote()};
    TRelayDriver Counted{Driver};
    const TUseDriver Use{Counted};
    TVarnel Engine;
    std::atomic<int> LossReports{0};
};

// A mixer or pw-cli destroys the stream's node.
TEST_F(PipeWireFaultTest, StreamNodeDestroyed)
{
    const auto Threads = ThreadIds();
    PlayOn("default", Main.Name);
    ASSERT_TRUE(Daemon.DestroyNode(Driver.NodeId(Engine.WaveOut())));
    ExpectLostAndStopped(Threads);
    ExpectPlaysAgainOn("default", Main.Name);
}

// A sink chosen by name is kept to: when it goes, the tone does not move elsewhere unasked.
TEST_F(PipeWireFaultTest, ChosenSinkRemovedWhilePlaying)
{
    ASSERT_TRUE(Daemon.AddSink(Spare));
    const auto Threads = ThreadIds();
    PlayOn(Spare.Name, Spare.Name);
    ASSERT_TRUE(Daemon.RemoveSink(Spare.Name));
    ExpectLostAndStopped(Threads);
    EXPECT_FALSE(PlaysOn(Main.Name));
    ExpectPlaysAgainOn(Main.Name, Main.Name);
}

// The default output follows the graph's default: when its sink goes, the stream moves on and the tone plays on.
TEST_F(PipeWireFaultTest, DefaultOutputMovesOnWhenItsSinkGoes)
{
    ASSERT_TRUE(Daemon.AddSink(Spare));
    ASSERT_TRUE(Daemon.SetDefaultSink(Spare.Name));
    PlayOn("default", Spare.Name);
    ASSERT_TRUE(Daemon.RemoveSink(Spare.Name));
    EXPECT_TRUE(WaitUntil([this] { return PlaysOn(Main.Name); })) << "not moved to the remaining sink";
    EXPECT_TRUE(PlaysOn()) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    Engine.SetActive(false);
}

// The user picks another output in the desktop's settings while the tone plays: it moves there.
TEST_F(PipeWireFaultTest, DefaultOutputFollowsTheUsersChoiceWhilePlaying)
{
    ASSERT_TRUE(Daemon.AddSink(Spare));
    PlayOn("default", Main.Name);
    ASSERT_TRUE(Daemon.SetDefaultSink(Spare.Name));
    EXPECT_TRUE(WaitUntil([this] { return PlaysOn(Spare.Name); })) << "still on the old output";
    EXPECT_TRUE(PlaysOn()) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    Engine.SetActive(false);
}

// The servers stop (and start again, as after a crash or a log-out): lost, then Power plays on the new graph.
TEST_F(PipeWireFaultTest, ServerStoppedAndStartedAgain)
{
    const auto Threads = ThreadIds();
    PlayOn("default", Main.Name);
    Daemon.Stop();
    ExpectLostAndStopped(Threads);
    ASSERT_TRUE(Daemon.Start());
    ExpectPlaysAgainOn("default", Main.Name);
}

// Each fault met again and again, from Power to the loss and the stop, leaves the process as the first rounds left
// it: no heap kept, no thread, no open file.
struct TRepeatedFault {
    const char* Name;
    TPipeWireSink Sink;  // played on, by name
    std::function<void(TPipeWireDaemon&)> Prepare;
    std::function<void(TPipeWireDaemon&, TPipeWireWaveOut&, HWAVEOUT)> Inflict;
};

class PipeWireRepeatedFaultTest : public PipeWireFaultTest, public testing::WithParamInterface<TRepeatedFault> {
protected:
    void Round()
    {
        GetParam().Prepare(Daemon);
        PlayOn(GetParam().Sink.Name, GetParam().Sink.Name);
        GetParam().Inflict(Daemon, Driver, Engine.WaveOut());
        ASSERT_TRUE(WaitUntil([this] { return Engine.OutputLost(); }));
        Engine.SetActive(false);
    }
};

TEST_P(PipeWireRepeatedFaultTest, LeavesNothingBehind)
{
    constexpr int Rounds = 5;
    ExpectRoundsLeaveNothing([this] { Round(); }, Rounds);
    EXPECT_EQ(LossReports.load(), Rounds + 2);
}

const TRepeatedFault RepeatedFaults[] = {
    {"NodeDestroyed", Main, [](TPipeWireDaemon&) {},
     [](TPipeWireDaemon& Daemon, TPipeWireWaveOut& Driver, HWAVEOUT Device) {
         Daemon.DestroyNode(Driver.NodeId(Device));
     }},
    {"SinkRemoved", Spare, [](TPipeWireDaemon& Daemon) { Daemon.AddSink(Spare); },
     [](TPipeWireDaemon& Daemon, TPipeWireWaveOut&, HWAVEOUT) { Daemon.RemoveSink(Spare.Name); }},
    {"ServerRestarted", Main, [](TPipeWireDaemon&) {},
     [](TPipeWireDaemon& Daemon, TPipeWireWaveOut&, HWAVEOUT) {
         Daemon.Stop();
         Daemon.Start();
     }},
};
INSTANTIATE_TEST_SUITE_P(Faults, PipeWireRepeatedFaultTest, testing::ValuesIn(RepeatedFaults),
                         [](const testing::TestParamInfo<TRepeatedFault>& Info) { return Info.param.Name; });

}  // namespace
