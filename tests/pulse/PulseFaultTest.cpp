// The engine on the sound server when the server takes the stream away: a mixer kills it, its sink goes, the
// server stops. Each is a lost device, once, with no thread left spinning and nothing left behind; Power works
// again afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DeviceTestSupport.h"
#include "ProcessProbes.h"
#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "RelayDriver.h"
#include "RepeatedRounds.h"
#include "SimWaveOut.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;

const TNullSink Main{"varnel_test", "Varnel test output"};
const TNullSink Spare{"varnel_spare", "Varnel spare output"};

class PulseFaultTest : public testing::Test {
protected:
    PulseFaultTest()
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

    // Starts output on the device and waits until the server plays it.
    void PlayOn(const std::string& Name)
    {
        Engine.SelectDevice(DeviceNamed(Name));
        Engine.SetActive(true);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(WaitUntil([this] { return Daemon.FirstSinkInput() >= 0; }));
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
    void ExpectPlaysAgainOn(const std::string& Name)
    {
        PlayOn(Name);
        EXPECT_FALSE(Engine.OutputLost());
        Engine.SetActive(false);
    }

    TPulseDaemon Daemon{{Main}};
    TPulseWaveOut Driver{Daemon.Server()};
    TRelayDriver Counted{Driver};
    const TUseDriver Use{Counted};
    TVarnel Engine;
    std::atomic<int> LossReports{0};
};

TEST_F(PulseFaultTest, StreamKilledByAMixer)
{
    const auto Threads = ThreadIds();
    PlayOn("default");
    const TChildResult Killed = Daemon.Pacmd({"kill-sink-input", std::to_string(Daemon.FirstSinkInput())});
    ASSERT_EQ(Killed.Status, 0) << Killed.Err;
    ExpectLostAndStopped(Threads);
    ExpectPlaysAgainOn("default");
}

// A sink chosen by name is kept to: when it goes, the tone does not move elsewhere unasked.
TEST_F(PulseFaultTest, ChosenSinkUnloadedWhilePlaying)
{
    const int Module = Daemon.LoadNullSink(Spare);
    ASSERT_GE(Module, 0);
    const auto Threads = ThreadIds();
    PlayOn(Spare.Name);
    ASSERT_EQ(Daemon.Pactl({"unload-module", std::to_string(Module)}).Status, 0);
    ExpectLostAndStopped(Threads);
    ExpectPlaysAgainOn(Main.Name);
}

// The default output follows the server's default: when its sink goes, the server moves the stream on and the tone
// plays on there.
TEST_F(PulseFaultTest, DefaultOutputMovesOnWhenItsSinkGoes)
{
    const int Module = Daemon.LoadNullSink(Spare);
    ASSERT_GE(Module, 0);
    ASSERT_EQ(Daemon.Pactl({"set-default-sink", Spare.Name}).Status, 0);
    PlayOn("default");
    ASSERT_EQ(Daemon.Pactl({"unload-module", std::to_string(Module)}).Status, 0);
    const size_t Since = Counted.Notifications();
    EXPECT_TRUE(WaitUntil([&] { return Counted.Notifications() > Since + 5; })) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    EXPECT_NE(Daemon.Pactl({"list", "short", "sink-inputs"}).Out.find("\t0\t"), std::string::npos)
        << "plays on the remaining sink";
    Engine.SetActive(false);
}

// The user picks another output in the desktop's settings while the tone plays: it moves there.
TEST_F(PulseFaultTest, DefaultOutputFollowsTheUsersChoiceWhilePlaying)
{
    ASSERT_GE(Daemon.LoadNullSink(Spare), 0);
    PlayOn("default");
    ASSERT_EQ(Daemon.Pactl({"set-default-sink", Spare.Name}).Status, 0);
    EXPECT_TRUE(WaitUntil([this] {
        return Daemon.Pactl({"list", "short", "sink-inputs"}).Out.find("\t1\t") != std::string::npos;
    })) << "still on the old output";
    const size_t Since = Counted.Notifications();
    EXPECT_TRUE(WaitUntil([&] { return Counted.Notifications() > Since + 5; })) << "the tone stopped";
    EXPECT_FALSE(Engine.OutputLost());
    Engine.SetActive(false);
}

// The server stops (and starts again, as after a crash or a log-out): lost, then Power plays on the new server.
TEST_F(PulseFaultTest, ServerStoppedAndStartedAgain)
{
    const auto Threads = ThreadIds();
    PlayOn("default");
    Daemon.Stop();
    ExpectLostAndStopped(Threads);
    ASSERT_TRUE(Daemon.Start());
    ExpectPlaysAgainOn("default");
}

// Each fault met again and again, from Power to the loss and the stop, leaves the process as the first rounds left
// it: no heap kept, no thread, no open file (libpulse keeps nothing per connection once it is gone).
struct TRepeatedFault {
    const char* Name;
    std::string Device;  // played on
    std::function<void(TPulseDaemon&)> Prepare;
    std::function<void(TPulseDaemon&)> Inflict;
};

class PulseRepeatedFaultTest : public PulseFaultTest, public testing::WithParamInterface<TRepeatedFault> {
protected:
    void Round()
    {
        GetParam().Prepare(Daemon);
        PlayOn(GetParam().Device);
        GetParam().Inflict(Daemon);
        ASSERT_TRUE(WaitUntil([this] { return Engine.OutputLost(); }));
        Engine.SetActive(false);
    }
};

TEST_P(PulseRepeatedFaultTest, LeavesNothingBehind)
{
    constexpr int Rounds = 5;
    ExpectRoundsLeaveNothing([this] { Round(); }, Rounds);
    EXPECT_EQ(LossReports.load(), Rounds + 2);
}

const TRepeatedFault RepeatedFaults[] = {
    {"StreamKilled", "default", [](TPulseDaemon&) {},
     [](TPulseDaemon& Daemon) {
         Daemon.Pacmd({"kill-sink-input", std::to_string(Daemon.FirstSinkInput())});
     }},
    {"SinkUnloaded", Spare.Name, [](TPulseDaemon& Daemon) { Daemon.LoadNullSink(Spare); },
     [](TPulseDaemon& Daemon) { Daemon.UnloadSink(Spare.Name); }},
    {"ServerRestarted", "default", [](TPulseDaemon&) {},
     [](TPulseDaemon& Daemon) {
         Daemon.Stop();
         Daemon.Start();
     }},
};
INSTANTIATE_TEST_SUITE_P(Faults, PulseRepeatedFaultTest, testing::ValuesIn(RepeatedFaults),
                         [](const testing::TestParamInfo<TRepeatedFault>& Info) { return Info.param.Name; });

}  // namespace
