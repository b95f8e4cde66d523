// A driver slow to stop, on the simulated device and on an ALSA PCM: Power off waits for the driver's own delay
// only, while the device goes on playing and handing buffers back, and the next Power on plays again.
#include "FaultFixture.h"

namespace {

enum class TDevice { Simulated, Alsa };

class HangingReset : public FaultFixture, public testing::WithParamInterface<TDevice> {
protected:
    // Output runs on the device, which plays freely and keeps completing buffers.
    void StartPlaying()
    {
        if (GetParam() == TDevice::Simulated) {
            UseDevices({StereoDevice()});
            Open();
            PowerOn();
            Driver->SetPace(TSimPace::Free);
            return;
        }
        WriteIni("[Setup]\nmodes=16/48\n");  // a mode that every PCM of the test configuration plays
        UseAlsa({"varnel_null"});
        Open();
        ASSERT_TRUE(Button("PowerButton")->isEnabled());
        PowerOn();
        ASSERT_TRUE(WaitForNotifications(2));
    }

    // Each reset waits Delay before it reaches the device: the simulated device's own, or the relay's.
    void HangResets(std::chrono::milliseconds Delay)
    {
        if (GetParam() == TDevice::Simulated)
            Driver->HangReset(Delay);
        else
            Faulty->HangReset(Delay);
    }

    // Resets and closes the engine asked of the device.
    size_t Resets() const { return GetParam() == TDevice::Simulated ? Driver->Resets() : Faulty->Resets(); }
    size_t Closes() const { return GetParam() == TDevice::Simulated ? Driver->Closes() : Faulty->Closes(); }

    void ExpectDeviceClosed() const
    {
        if (GetParam() == TDevice::Simulated) {
            EXPECT_FALSE(Driver->IsOpen());
        }
    }

    // With the delay gone, Power on plays again.
    void ExpectPlaysAgain()
    {
        if (GetParam() == TDevice::Simulated) {
            Driver->SetPace(TSimPace::Manual);
            HangResets(0ms);
            PowerOn();
            ExpectWholeRingQueued();
            return;
        }
        HangResets(0ms);
        PowerOn();
        EXPECT_TRUE(WaitForNotifications(2));
        PowerOff();
    }
};

TEST_P(HangingReset, HoldsPowerOffForItsHangOnly)
{
    constexpr auto Hang = 400ms;
    StartPlaying();
    HangResets(Hang);
    const size_t ResetsBefore = Resets();
    const size_t ClosesBefore = Closes();
    const auto Start = std::chrono::steady_clock::now();
    Power();
    EXPECT_GE(std::chrono::steady_clock::now() - Start, Hang);
    // One reset, which waited out the hang, and one close that the device granted at once: a stop that retried
    // either, or polled the close until the ring had played out, shows here.
    EXPECT_EQ(Resets() - ResetsBefore, 1u);
    EXPECT_EQ(Closes() - ClosesBefore, 1u);
    ExpectWindowShows(false);
    ExpectRingMemory(false);
    ExpectDeviceClosed();

    ExpectPlaysAgain();
}

INSTANTIATE_TEST_SUITE_P(OnDevice, HangingReset, testing::Values(TDevice::Simulated, TDevice::Alsa),
                         [](const auto& Info) { return Info.param == TDevice::Simulated ? "Simulated" : "Alsa"; });

}  // namespace
