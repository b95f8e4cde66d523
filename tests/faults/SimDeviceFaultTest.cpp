// Device faults on the simulated device, driven through the main window: the tone goes on where it can, Power
// stays usable, and no buffer is lost or kept.
#include "FaultFixture.h"
#include "ProcessProbes.h"

namespace {

class SimDeviceFault : public FaultFixture {
protected:
    void SetUp() override
    {
        UseDevices({StereoDevice()});
        Open();
    }

    // Stops, checks that everything was handed back, and starts again: the fault is gone with the run.
    void ExpectPowerCycleRecovers()
    {
        PowerOff();
        ExpectWindowShows(false);
        ExpectRingMemory(false);
        EXPECT_FALSE(Driver->IsOpen());
        PowerOn();
        ExpectWindowShows(true);
        ExpectRingMemory(true);
        ExpectWholeRingQueued();
    }
};

// The notification thread is blocked while the device plays the whole ring dry; once it runs again, every
// buffer comes back into the ring and the device plays on.
TEST_F(SimDeviceFault, UnderrunBehindABlockedNotificationRecoversTheWholeRing)
{
    PowerOn();
    ASSERT_EQ(Driver->Complete(3), 3u);
    const size_t Underruns = Driver->Underruns();
    const size_t Completions = Driver->Completions();
    Driver->HoldCallbacks(true);
    ASSERT_EQ(Driver->Complete(RingBuffers), RingBuffers);
    EXPECT_TRUE(Driver->Queued().empty());
    EXPECT_EQ(Driver->Underruns(), Underruns + 1);

    Driver->HoldCallbacks(false);
    ASSERT_TRUE(WaitUntil([&] { return Driver->Completions() == Completions + RingBuffers; }));
    ExpectWholeRingQueued();
    ASSERT_EQ(Driver->Complete(RingBuffers + 1), RingBuffers + 1);
    ExpectWholeRingQueued();
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    ExpectPowerCycleRecovers();
}

// A device that stands still (the system suspended it) costs no CPU, and plays the same ring on when it resumes.
TEST_F(SimDeviceFault, SuspendedDeviceIdlesAndPlaysOnWhenResumed)
{
    PowerOn();
    ASSERT_EQ(Driver->Complete(2), 2u);
    EXPECT_LT(CpuShareWhileIdle(300ms), IdleCpuShareBound);
    ASSERT_EQ(Driver->Complete(RingBuffers + 1), RingBuffers + 1);
    ExpectWholeRingQueued();
    ExpectWindowShows(true);
    ExpectPowerCycleRecovers();
}

// A refused write leaves that one buffer out of the ring; the rest play on, and the stop releases it all the same.
TEST_F(SimDeviceFault, RefusedWriteDropsOneBufferAndTheStopStillReleasesIt)
{
    PowerOn();
    Driver->FailWrites(1);
    ASSERT_EQ(Driver->Complete(1), 1u);
    ASSERT_EQ(Driver->Complete(RingBuffers), RingBuffers);
    EXPECT_EQ(Driver->Queued().size(), RingBuffers - 1);
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    ExpectPowerCycleRecovers();
}

// The device goes away while playing and says so: the window stops output as Power off does and says why, and
// nothing spins. Power cannot start it while it is away, and says so; it starts it again once it is back.
TEST_F(SimDeviceFault, DeviceLostWhilePlayingStopsOutputAndSaysWhy)
{
    PowerOn();
    ASSERT_EQ(Driver->Complete(2), 2u);
    Driver->FailOpen(true);  // gone: it does not open either
    Driver->LoseDevice();
    ExpectStopsForTheLostDevice();
    EXPECT_FALSE(Driver->IsOpen());
    EXPECT_LT(CpuShareWhileIdle(300ms), IdleCpuShareBound);

    Power();
    ExpectWindowShows(false);
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "Device did not open.");
    Driver->FailOpen(false);
    PowerOn();
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    ExpectWholeRingQueued();
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, stereo");
}

// A device that refuses every write without a word: once the last buffer of the ring is refused, nothing plays,
// and the window stops output all the same.
TEST_F(SimDeviceFault, DeviceRefusingEveryWriteStopsOutputOnceTheRingIsGone)
{
    PowerOn();
    ASSERT_EQ(Driver->Complete(2), 2u);
    Driver->FailWrites(SIZE_MAX);
    Driver->SetPace(TSimPace::Free);
    ExpectStopsForTheLostDevice();
    const size_t Writes = Driver->Writes().size();
    EXPECT_LT(CpuShareWhileIdle(300ms), IdleCpuShareBound);
    EXPECT_EQ(Driver->Writes().size(), Writes);

    Driver->SetPace(TSimPace::Manual);
    Driver->FailWrites(0);
    PowerOn();
    ExpectWholeRingQueued();
}

// The user stopped and started again before the window heard of the loss: the news belongs to a run that is over.
TEST_F(SimDeviceFault, LossOvertakenByAStopAndAStartChangesNothing)
{
    PowerOn();
    Driver->LoseDevice();
    ASSERT_TRUE(WaitUntil([&] { return Engine().OutputLost(); }));
    PowerOff();
    PowerOn();
    QCoreApplication::processEvents();
    ExpectWindowShows(true);
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, stereo");
    ExpectWholeRingQueued();
}

// A stop whose reset fails leaves output running as it was: the tone goes on and the controls stay locked until
// a later stop succeeds.
TEST_F(SimDeviceFault, FailedResetKeepsTheTonePlayingAndTheControlsLocked)
{
    PowerOn();
    Driver->FailReset(true);
    Power();
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    ASSERT_EQ(Driver->Complete(RingBuffers + 1), RingBuffers + 1);
    ExpectWholeRingQueued();

    Driver->FailReset(false);
    ExpectPowerCycleRecovers();
}

// The device refuses to close while it holds buffers, and plays them out meanwhile.
TEST_F(SimDeviceFault, CloseWhileTheResetFailsStillEndsOutput)
{
    PowerOn();
    Driver->FailReset(true);
    Driver->SetPace(TSimPace::RealTime);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    EXPECT_FALSE(Driver->IsOpen());
}

}  // namespace
