// A device that fails for good while playing, reported once to the engine's owner; buffers refused at the start.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "SimEngine.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

const TPCMFormat Mode{16, 44100, 2};
constexpr size_t RingBuffers = 10;  // the default ring: 500 ms in buffers of 50 ms
constexpr size_t Always = SIZE_MAX;

class OutputLoss : public SimEngineTest {
protected:
    void SetUp() override
    {
        Engine->SetOutputLostReport([this] {
            ReportThread = std::this_thread::get_id();
            ++Reports;
        });
    }

    // The chain leads from the buffer that plays through every queued buffer in queue order, and no further.
    void ExpectChainIsTheQueue() const
    {
        EXPECT_EQ(ChainIndexes(*Engine, Sim), QueuedIndexes(Sim));
        EXPECT_FALSE(QueuedIndexes(Sim).empty());
    }

    std::atomic<int> Reports{0};
    std::atomic<std::thread::id> ReportThread;
};

// The owner hears of it on the device's thread and stops the engine on its own; the engine never stops itself there.
TEST_F(OutputLoss, LostDeviceIsReportedOnceOnTheNotificationThread)
{
    Start(Mode);
    ASSERT_EQ(Sim.Complete(2), 2u);
    Sim.LoseDevice();
    ASSERT_TRUE(WaitUntil([&] { return Reports.load() == 1; }));
    EXPECT_NE(ReportThread.load(), std::this_thread::get_id());
    EXPECT_TRUE(Engine->OutputLost());
    EXPECT_TRUE(Engine->Active());

    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
    EXPECT_FALSE(Sim.IsOpen());
    EXPECT_EQ(Reports.load(), 1);
}

TEST_F(OutputLoss, NextStartClearsTheLossAndReportsTheNextOne)
{
    Start(Mode);
    Sim.LoseDevice();
    ASSERT_TRUE(WaitUntil([&] { return Reports.load() == 1; }));
    Engine->SetActive(false);

    Start(Mode);
    EXPECT_FALSE(Engine->OutputLost());
    EXPECT_EQ(Sim.Queued().size(), RingBuffers);
    Sim.LoseDevice();
    EXPECT_TRUE(WaitUntil([&] { return Reports.load() == 2; }));
}

// Refusals one by one are no loss while something still plays; the last buffer refused is.
TEST_F(OutputLoss, RingRefusedBufferByBufferIsReportedWhenNothingIsLeft)
{
    Start(Mode);
    Sim.FailWrites(Always);
    ASSERT_EQ(Sim.Complete(RingBuffers - 1), RingBuffers - 1);
    EXPECT_EQ(Reports.load(), 0);
    EXPECT_FALSE(Engine->OutputLost());
    ASSERT_EQ(Sim.Complete(1), 1u);
    EXPECT_EQ(Reports.load(), 1);
    EXPECT_TRUE(Engine->OutputLost());
}

// Nothing is queued, so no notification would ever come to tell of it.
TEST_F(OutputLoss, StartWhoseEveryWriteIsRefusedIsReported)
{
    Sim.FailWrites(Always);
    Start(Mode);
    EXPECT_EQ(Reports.load(), 1);
    EXPECT_TRUE(Engine->OutputLost());
    Engine->SetActive(false);
    EXPECT_FALSE(Sim.IsOpen());
}

struct TStrayLossCase {
    const char* Name;
    bool AfterStop;
    bool OtherHandle;
};

// Case names instead of raw bytes in test output.
void PrintTo(const TStrayLossCase& Case, std::ostream* Out) { *Out << Case.Name; }

class StrayLoss : public OutputLoss, public testing::WithParamInterface<TStrayLossCase> {};

TEST_P(StrayLoss, IsNotReported)
{
    Start(Mode);
    const HWAVEOUT Handle = Engine->WaveOut();
    int OtherStream = 0;
    if (GetParam().AfterStop)
        Engine->SetActive(false);
    TVarnel::WaveOutCallback(GetParam().OtherHandle ? reinterpret_cast<HWAVEOUT>(&OtherStream) : Handle, WOM_DEVICELOST,
                             Engine->NotifyContext(), nullptr);
    EXPECT_EQ(Reports.load(), 0);
    EXPECT_FALSE(Engine->OutputLost());
}

INSTANTIATE_TEST_SUITE_P(Cases, StrayLoss,
                         testing::Values(TStrayLossCase{"AfterTheStop", true, false},
                                         TStrayLossCase{"FromAnotherDevice", false, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRefusedAtStartCase {
    const char* Name;
    size_t StallingWrite;  // 0: none; else this write lets buffer 0 come back before it returns
    size_t PassedWrites;   // before the refused one
};

void PrintTo(const TRefusedAtStartCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RefusedAtStart : public OutputLoss, public testing::WithParamInterface<TRefusedAtStartCase> {};

// Kept in the chain, the refused buffer would be taken for the one playing when its predecessor comes back, and
// the buffer that really plays would be rendered anew under the device.
TEST_P(RefusedAtStart, LeavesTheChainAndTheRingPlaysOn)
{
    if (GetParam().StallingWrite > 0)
        Sim.CompleteDuringWrite(GetParam().StallingWrite, 1);
    Sim.FailWrites(1, GetParam().PassedWrites);
    Start(Mode);
    EXPECT_EQ(Sim.Queued().size(), RingBuffers - 1);
    ExpectChainIsTheQueue();

    Engine->SetFrequency(2000);  // the next completion renders every buffer behind the playing one anew
    ASSERT_EQ(Sim.Complete(RingBuffers + 3), RingBuffers + 3);
    ExpectChainIsTheQueue();
    EXPECT_EQ(Reports.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedAtStart,
                         testing::Values(TRefusedAtStartCase{"InTheRing", 0, 3},
                                         TRefusedAtStartCase{"LastOfTheRing", 0, RingBuffers - 1},
                                         TRefusedAtStartCase{"QueuedLateBehindTheRing", RingBuffers, RingBuffers}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
