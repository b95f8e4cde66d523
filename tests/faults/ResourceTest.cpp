// What many power cycles through the window (on the simulated device and on ALSA's null plugin), many devices lost
// while playing and many openings of the setup dialog leave behind: heap in use, threads and open files as they
// were after the first round.
#include <atomic>
#include <thread>

#include <QPixmapCache>
#include <QTimer>

#include "DeviceTestSupport.h"
#include "FaultFixture.h"
#include "ProcessProbes.h"
#include "RepeatedRounds.h"
#include "VarnelFormSetup.h"

namespace {

constexpr int Rounds = 100;

// The style keeps pixmaps of what it painted, up to a limit; a state first painted in a later round (when the loop
// happens to run) is no leak, so the cache is emptied before each measurement. The window keeps one backdrop image
// of the art and its labels, made in full once the labels have shown every text a round shows them: the first two
// rounds make it.
TResourceUse ResourceUse()
{
    QPixmapCache::clear();
    return ResourceUseNow();
}

struct TCycleDevice {
    const char* Name;
    bool Alsa;
};

class PowerCycles : public FaultFixture, public testing::WithParamInterface<TCycleDevice> {
protected:
    void SetUp() override
    {
        WriteIni("[Setup]\nmodes=16/48\n");
        if (GetParam().Alsa) {
            UseAlsa({"varnel_null"});
        } else {
            UseDevices({StereoDevice()});
        }
        Open();
    }

    // On the simulated device the ring turns once while output runs, and a player hands buffers back one at a
    // time through the stop's glide-out; the write log is emptied after each run, so that only the program's own
    // heap is measured.
    void Cycle()
    {
        PowerOn();
        if (Driver) {
            ASSERT_EQ(Driver->Complete(RingBuffers + 1), RingBuffers + 1);
        }
        {
            const TPlayer Player(Driver.get());
            PowerOff();
        }
        if (Driver)
            Driver->ForgetWrites();
    }

    // Completes one queued buffer at a time on a thread of its own while it lives.
    class TPlayer {
    public:
        explicit TPlayer(TSimWaveOut* Device)
        {
            if (Device)
                Thread = std::thread([this, Device] {
                    while (!Done) {
                        Device->Complete(1);
                        std::this_thread::sleep_for(1ms);
                    }
                });
        }
        ~TPlayer()
        {
            Done = true;
            if (Thread.joinable())
                Thread.join();
        }
        TPlayer(const TPlayer&) = delete;
        TPlayer& operator=(const TPlayer&) = delete;

    private:
        std::atomic<bool> Done{false};
        std::thread Thread;
    };
};

TEST_P(PowerCycles, LeaveHeapThreadsAndFilesAsTheyWere)
{
    ExpectRoundsLeaveNothing(
        [this] {
            Cycle();
            Form->repaint();
        },
        Rounds, ResourceUse);
    ExpectRingMemory(false);
}

INSTANTIATE_TEST_SUITE_P(Devices, PowerCycles,
                         testing::Values(TCycleDevice{"Simulated", false}, TCycleDevice{"AlsaNull", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Output that stops because the device is lost goes through the window's own loop; what it releases must match
// what Power off releases. On ALSA the device is a file PCM into a full disk, whose writes fail at once.
class LostDevices : public FaultFixture, public testing::WithParamInterface<TCycleDevice> {
protected:
    void SetUp() override
    {
        WriteIni("[Setup]\nmodes=16/48\n");
        if (GetParam().Alsa) {
            UseAlsa({CaptureName("/dev/full")});
        } else {
            UseDevices({StereoDevice()});
        }
        Open();
    }

    void Loss()
    {
        PowerOn();
        if (Driver)
            Driver->LoseDevice();
        ExpectStopsForTheLostDevice();
        if (Driver)
            Driver->ForgetWrites();
    }
};

// Each round ends with the window painted, as a user sees it.
TEST_P(LostDevices, LeaveHeapThreadsAndFilesAsTheyWere)
{
    ExpectRoundsLeaveNothing(
        [this] {
            Loss();
            Form->repaint();
        },
        Rounds, ResourceUse);
}

INSTANTIATE_TEST_SUITE_P(Devices, LostDevices,
                         testing::Values(TCycleDevice{"Simulated", false}, TCycleDevice{"AlsaFullDisk", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// What the message loop would do next: posted events delivered, objects whose deletion was deferred deleted.
void SettleEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Heap the toolkit itself keeps when a window is closed and shown again, Count times (Qt 6.4 keeps 100 to 150 bytes
// each time it makes the closed window anew, still reachable at exit); measured on a plain window, not assumed.
size_t ToolkitHeapForReopenedWindows(int Count)
{
    QWidget Window(nullptr, Qt::Window);
    const auto Reopen = [&] {
        Window.show();
        SettleEvents();
        Window.close();
        SettleEvents();
    };
    Reopen();
    const size_t Before = HeapInUse();
    for (int Run = 0; Run < Count; ++Run)
        Reopen();
    const size_t After = HeapInUse();
    return After > Before ? After - Before : 0;
}

class SetupOpenings : public FaultFixture {
protected:
    // Clicks "Setup..." and, once the dialog runs its modal loop, closes it with Escape as a user would.
    void OpenAndClose()
    {
        bool Opened = false;
        QObject Guard;  // drops the pending call should the dialog never open
        QTimer::singleShot(0, &Guard, [&] {
            auto* Dialog = Form->findChild<TSetupForm*>();
            if (!Dialog || !Dialog->isVisible())
                return;
            Opened = true;
            QTest::keyClick(Dialog->findChild<TEditBox*>("EditFormats"), Qt::Key_Escape);
        });
        QTest::mouseClick(Button("ButtonSetup"), Qt::LeftButton);
        ASSERT_TRUE(Opened);
        ASSERT_FALSE(Form->findChild<TSetupForm*>()->isVisible());
        SettleEvents();
    }
};

TEST_F(SetupOpenings, LeaveHeapThreadsAndFilesAsTheyWere)
{
    const size_t Toolkit = ToolkitHeapForReopenedWindows(Rounds);
    UseDevices({StereoDevice()});
    Open();
    ASSERT_NO_FATAL_FAILURE(OpenAndClose());  // creates the dialog, kept hidden from then on
    const TResourceUse Before = ResourceUse();
    for (int Run = 0; Run < Rounds; ++Run)
        ASSERT_NO_FATAL_FAILURE(OpenAndClose());
    const TResourceUse After = ResourceUse();
    EXPECT_LE(After.Heap, Before.Heap + Toolkit + RoundsHeapSlack);
    EXPECT_EQ(After.Threads, Before.Threads);
    EXPECT_EQ(After.Files, Before.Files);
    EXPECT_EQ(Form->findChildren<TSetupForm*>().size(), 1);
    EXPECT_TRUE(Button("PowerButton")->isEnabled());
}

}  // namespace
