// Device faults on real ALSA PCMs without a sound card (null, file into a capture file, a pipe, /dev/full),
// driven through the main window: the tone goes on where it can, Power stays usable, nothing spins or hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <regex>
#include <string>

#include "AlsaWriteHook.h"
#include "DeviceTestSupport.h"
#include "FaultFixture.h"
#include "ProcessProbes.h"
#include "RingAudio.h"

namespace {

// Reads a named pipe as a device's far end would, until it goes away and leaves the writer with a broken pipe.
class TPipeListener {
public:
    explicit TPipeListener(const std::filesystem::path& Pipe)
        : Reader(::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), Drain([this] { Run(); })
    {
    }
    ~TPipeListener() { GoAway(); }
    TPipeListener(const TPipeListener&) = delete;
    TPipeListener& operator=(const TPipeListener&) = delete;

    bool IsListening() const { return Reader >= 0; }
    size_t BytesHeard() const { return Heard.load(); }

    void GoAway()
    {
        Stop = true;
        if (Drain.joinable())
            Drain.join();
        if (Reader >= 0)
            ::close(Reader);
        Reader = -1;
    }

private:
    // Short naps instead of poll: a pipe without a writer would report itself ready all the time.
    void Run()
    {
        char Sink[65536];
        while (!Stop) {
            const ssize_t Count = ::read(Reader, Sink, sizeof Sink);
            if (Count > 0)
                Heard += static_cast<size_t>(Count);
            else
                std::this_thread::sleep_for(2ms);
        }
    }

    int Reader;
    std::atomic<bool> Stop{false};
    std::atomic<size_t> Heard{0};
    std::thread Drain;
};

// A broken pipe shows as a failed write, not as a signal that ends the process.
class TIgnoreBrokenPipe {
public:
    TIgnoreBrokenPipe() : Saved(std::signal(SIGPIPE, SIG_IGN)) {}
    ~TIgnoreBrokenPipe() { std::signal(SIGPIPE, Saved); }
    TIgnoreBrokenPipe(const TIgnoreBrokenPipe&) = delete;
    TIgnoreBrokenPipe& operator=(const TIgnoreBrokenPipe&) = delete;

private:
    void (*Saved)(int);
};

class AlsaDeviceFault : public FaultFixture {
protected:
    // One mode that every PCM of the test configuration plays, and a ring of the default size.
    void SetUp() override { WriteIni("[Setup]\nmodes=16/48\n"); }

    void TearDown() override
    {
        InjectAlsaWriteErrors(0, 0);
        FaultFixture::TearDown();
    }

    void OpenOn(const std::vector<std::string>& PcmNames)
    {
        UseAlsa(PcmNames);
        Open();
        ASSERT_TRUE(Button("PowerButton")->isEnabled());
    }

    // No notification for a while, and the process idles meanwhile: nothing is left to do, and nothing spins.
    void ExpectQuietAndIdle() const
    {
        std::this_thread::sleep_for(100ms);  // a write that fails takes at most one device buffer to be noticed
        const size_t Notifications = Faulty->Notifications();
        EXPECT_LT(CpuShareWhileIdle(300ms), IdleCpuShareBound);
        EXPECT_EQ(Faulty->Notifications(), Notifications);
    }

    // Buffer by buffer, what the capture file holds: 'T' the engine's tone, 'G' the glide-out of a stop and its
    // silence, each going on from the buffer before, byte for byte.
    std::string CaptureShape(const std::filesystem::path& File) const
    {
        const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
        return ToneShape(Engine(), ReadBytes(File), 0, Ring.BufferBytes, {});
    }

    // What the capture file holds is exactly the engine's unbroken tone from the start, at least MinBytes of it,
    // up to the glide-out of the stop.
    void ExpectCaptureIsTheUnbrokenTone(const std::filesystem::path& File, size_t MinBytes) const
    {
        const std::string Shape = CaptureShape(File);
        EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
        const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
        EXPECT_GE(Shape.find('G') * Ring.BufferBytes, MinBytes);
    }

    size_t RingBytes() const
    {
        const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
        return size_t{Ring.Count} * Ring.BufferBytes;
    }
};

// Listed while it was there, gone before the window asks it for a mode: nothing to play, Power stays off. (A mode
// that the listed capabilities name is taken without asking; such a device fails at the start, as below.)
TEST_F(AlsaDeviceFault, DeviceGoneBeforeTheStartShowsUnknownMode)
{
    WriteIni("[Setup]\nmodes=24/96\n");  // no capability bit: the device is asked
    UseAlsa({"varnel_unplugged"});
    const TScopedEnv Unplugged("VARNEL_TEST_SLAVE", "varnel_missing");
    Open();
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "Unknown mode.");
    EXPECT_FALSE(Button("PowerButton")->isEnabled());
    Power();
    EXPECT_FALSE(Engine().Active());
}

// The device answered for the mode, then went away: the start fails and leaves everything ready; once it is back,
// Power starts it.
TEST_F(AlsaDeviceFault, DeviceThatAnsweredButRefusesToOpenIsTriedAgain)
{
    OpenOn({"varnel_unplugged"});
    {
        const TScopedEnv Unplugged("VARNEL_TEST_SLAVE", "varnel_missing");
        Power();
        ExpectWindowShows(false);
        ExpectRingMemory(false);
    }
    PowerOn();
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    EXPECT_TRUE(WaitForNotifications(2));
    PowerOff();
}

// The notification thread is held for five device buffers, so the device runs dry (ALSA's null plugin does not
// report it, the stream's clock sees it); afterwards the ring plays on and the captured tone has no seam.
TEST_F(AlsaDeviceFault, StalledNotificationStarvesTheDeviceAndTheTonePlaysOnUnbroken)
{
    TTempDir Capture;
    const auto File = Capture.File("tone.raw");
    OpenOn({CaptureName(File)});
    PowerOn();
    ASSERT_TRUE(WaitForNotifications(2));
    Faulty->StallNextNotification(250ms);
    ASSERT_TRUE(WaitForNotifications(RingBuffers + 2));
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    const size_t Ring = RingBytes();
    PowerOff();
    ExpectRingMemory(false);
    ExpectCaptureIsTheUnbrokenTone(File, Ring);
}

struct TReportedFault {
    const char* Name;
    int Error;         // what ALSA's write returns
    bool IsRecovered;  // counts as a recovery; a full device is only waited for
};

class AlsaReportedFault : public AlsaDeviceFault, public testing::WithParamInterface<TReportedFault> {};

// An underrun or a suspend reported by the write is recovered where it is detected, and a device that says it is
// full is waited for on its descriptors; the same audio is written again, so the device receives the tone without
// a gap.
TEST_P(AlsaReportedFault, IsRecoveredAndTheTonePlaysOnUnbroken)
{
    constexpr int Reports = 3;
    TTempDir Capture;
    const auto File = Capture.File("tone.raw");
    OpenOn({CaptureName(File)});
    PowerOn();
    ASSERT_TRUE(WaitForNotifications(2));
    InjectAlsaWriteErrors(GetParam().Error, Reports);
    ASSERT_TRUE(WaitUntil([] { return PendingAlsaWriteErrors() == 0; }));
    ASSERT_TRUE(WaitForNotifications(RingBuffers + 1));
    EXPECT_EQ(Alsa->Underruns(Engine().WaveOut()), static_cast<uint64_t>(GetParam().IsRecovered ? Reports : 0));
    ExpectWindowShows(true);
    const size_t Ring = RingBytes();
    PowerOff();
    ExpectRingMemory(false);
    ExpectCaptureIsTheUnbrokenTone(File, Ring);
}

INSTANTIATE_TEST_SUITE_P(Faults, AlsaReportedFault,
                         testing::Values(TReportedFault{"Underrun", -EPIPE, true},
                                         TReportedFault{"Suspend", -ESTRPIPE, true},
                                         TReportedFault{"DeviceFull", -EAGAIN, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TFailingTarget {
    const char* Name;
    const char* Path;  // relative: inside the test's folder
};

class AlsaFailingWrites : public AlsaDeviceFault, public testing::WithParamInterface<TFailingTarget> {};

// The device opens, then its writes fail for good: the window stops output as Power off does and says why, nothing
// spins, and Power tries the device again.
TEST_P(AlsaFailingWrites, StopOutputAndPowerStillWorks)
{
    TTempDir Capture;
    const std::filesystem::path Target = GetParam().Path;
    OpenOn({CaptureName(Target.is_absolute() ? Target : Capture.Path() / Target)});
    PowerOn();
    ASSERT_TRUE(WaitUntil([this] { return Engine().OutputLost(); }));
    EXPECT_LT(Faulty->Notifications(), RingBuffers);  // before the stop hands the rest back
    ExpectStopsForTheLostDevice();
    ExpectQuietAndIdle();
    PowerOn();
    ExpectStopsForTheLostDevice();
}

INSTANTIATE_TEST_SUITE_P(Targets, AlsaFailingWrites,
                         testing::Values(TFailingTarget{"FullDisk", "/dev/full"},
                                         TFailingTarget{"MissingFolder", "gone/tone.raw"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The device plays into a pipe whose far end goes away in the middle of playback, as an unplugged device would:
// writes fail from then on. The window stops output and says why, nothing spins or hangs, and Power plays again
// once the device is back.
TEST_F(AlsaDeviceFault, DeviceThatVanishesWhilePlayingStopsOutputAndPlaysAgainWhenBack)
{
    const TIgnoreBrokenPipe Ignore;
    TTempDir Folder;
    const auto Pipe = Folder.File("device.pipe");
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    auto Listener = std::make_unique<TPipeListener>(Pipe);
    ASSERT_TRUE(Listener->IsListening());
    OpenOn({CaptureName(Pipe)});
    PowerOn();
    ASSERT_TRUE(WaitForNotifications(RingBuffers + 1));
    EXPECT_GT(Listener->BytesHeard(), 0u);

    Listener->GoAway();
    ExpectStopsForTheLostDevice();
    ExpectQuietAndIdle();

    Listener = std::make_unique<TPipeListener>(Pipe);  // the device opens its pipe only while someone listens
    PowerOn();
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, stereo");
    const size_t Heard = Listener->BytesHeard();
    ASSERT_TRUE(WaitForNotifications(RingBuffers + 1));
    EXPECT_GT(Listener->BytesHeard(), Heard);
    PowerOff();
}

// A stop whose reset fails leaves the device playing the ring: after the stop's glide-out the tone glides in again
// and goes on without a seam, and a later stop succeeds.
TEST_F(AlsaDeviceFault, FailedResetKeepsTheTonePlaying)
{
    TTempDir Capture;
    const auto File = Capture.File("tone.raw");
    OpenOn({CaptureName(File)});
    PowerOn();
    ASSERT_TRUE(WaitForNotifications(2));
    Faulty->FailReset(true);
    Power();
    ExpectWindowShows(true);
    ExpectRingMemory(true);
    ASSERT_TRUE(WaitForNotifications(RingBuffers + 1));

    Faulty->FailReset(false);
    PowerOff();
    ExpectWindowShows(false);
    ExpectRingMemory(false);
    const std::string Shape = CaptureShape(File);
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+T{5,}G+"))) << Shape;
}

// Closing the window while resets fail: the engine ignores the device from then on, waits while it plays out what
// it still holds, closes it, and only then goes; the device never calls into an engine that is gone.
TEST_F(AlsaDeviceFault, CloseWhileTheResetFailsWaitsForTheDeviceToPlayOut)
{
    OpenOn({"varnel_null"});
    PowerOn();
    ASSERT_TRUE(WaitForNotifications(2));
    const HWAVEOUT Handle = Engine().WaveOut();
    Faulty->FailReset(true);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    EXPECT_EQ(Alsa->Reset(Handle), MMSYSERR_INVALHANDLE);  // no longer open
    const size_t Notifications = Faulty->Notifications();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Faulty->Notifications(), Notifications);
}

}  // namespace
