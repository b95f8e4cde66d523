// The program end to end: the main window plays through ALSA into a file, and a note picked while it plays.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "AlsaWaveOut.h"
#include "CaptureFiles.h"
#include "FindNamed.h"
#include "FreqScale.h"
#include "ProfileFile.h"
#include "RelayDriver.h"
#include "RingAudio.h"
#include "TempDir.h"
#include "Toolkit.h"
#include "VarnelForm.h"
#include "VarnelFormSetup.h"
#include "VarnelWave.h"
#include "WaitInLoop.h"

namespace {

// The whole program plays for a while here; only a hung run reaches this.
constexpr std::chrono::seconds HungRun{20};

// Left-channel samples of whole frames in [From, To), as signed values.
std::vector<double> LeftSamples(const std::vector<char>& Bytes, size_t From, size_t To, const TPCMFormat& Mode)
{
    const size_t SampleBytes = static_cast<size_t>(Mode.Bits) / 8;
    const size_t FrameBytes = SampleBytes * static_cast<size_t>(Mode.Channels);
    std::vector<double> Samples;
    for (size_t At = From; At + FrameBytes <= To; At += FrameBytes) {
        uint32_t Bits = 0;
        for (size_t I = 0; I < SampleBytes; ++I)
            Bits |= uint32_t{static_cast<uint8_t>(Bytes[At + I])} << (8 * I);
        const int Shift = 32 - Mode.Bits;
        Samples.push_back(Mode.Bits == 8 ? int(Bits) - 128 : static_cast<int32_t>(Bits << Shift) >> Shift);
    }
    return Samples;
}

// Power of the samples at one frequency (Goertzel), in squared sample units.
double PowerAt(const std::vector<double>& Samples, double Frequency, double Rate)
{
    const double Coefficient = 2 * std::cos(2 * std::numbers::pi * Frequency / Rate);
    double Previous = 0, BeforePrevious = 0;
    for (const double Sample : Samples) {
        const double Current = Sample + Coefficient * Previous - BeforePrevious;
        BeforePrevious = Previous;
        Previous = Current;
    }
    return Previous * Previous + BeforePrevious * BeforePrevious - Coefficient * Previous * BeforePrevious;
}

// A pure tone dominates any other frequency of the window by far more than this power ratio.
constexpr double DominanceRatio = 100;

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        UseWaveOutDriver(&Driver);
        ASSERT_EQ(Driver.GetNumDevs(), 2u) << "the test ALSA configuration is not in use (ALSA_CONFIG_PATH)";
        TWaveOutDevice Capturing;
        ASSERT_EQ(Driver.GetDevice(1, Capturing), MMSYSERR_NOERROR);
        CaptureDevice = Capturing.Name;
    }

    void TearDown() override
    {
        Form.reset();
        UseWaveOutDriver(nullptr);
    }

    // Starts the program's window with settings that name the capturing device.
    void Open(const std::string& Settings)
    {
        std::ofstream(Ini, std::ios::binary) << "[Settings]\ndevice=" << CaptureDevice << "\n" << Settings;
        Form = std::make_unique<TMainForm>(Ini.string());
        Form->show();
    }

    template <class T>
    T* Find(const char* Name) const
    {
        return FindNamed<T>(*Form, Name);
    }

    void Power() const { QTest::mouseClick(Find<QPushButton>("PowerButton"), Qt::LeftButton); }

    // Picks a note from the list with the keyboard, as a user would.
    void PickNote(int Index) const
    {
        TComboBox* Tones = Find<TComboBox>("TonesBox");
        Tones->SetItemIndex(Index - 1);
        QTest::keyClick(Tones, Qt::Key_Down);
    }

    // Clicks "Setup..."; While gets the open dialog and closes it.
    void Setup(const std::function<void(TSetupForm&)>& While) const
    {
        bool Ran = false;
        QObject Guard;  // drops the pending call should the dialog never open
        QTimer::singleShot(0, &Guard, [&] {
            Ran = true;
            While(*Form->findChild<TSetupForm*>());
        });
        QTest::mouseClick(Find<QPushButton>("ButtonSetup"), Qt::LeftButton);
        EXPECT_TRUE(Ran);
    }

    const TVarnel& Engine() const { return *Form->CurrentEngine(); }

    // Plays until the ring has turned once, then stops; returns what the device wrote.
    std::vector<char> PlayOneTurn()
    {
        Power();
        EXPECT_TRUE(Engine().Active());
        const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
        EXPECT_TRUE(WaitInLoopUntil([&] { return Driver.Notifications() > Ring.Count; }, HungRun));
        Power();
        EXPECT_FALSE(Engine().Active());
        return ReadBytes(Capture);
    }

    TTempDir Dir;
    const std::filesystem::path Capture = Dir.File("played.raw");
    const std::filesystem::path Ini = Dir.File("varnel.ini");
    TAlsaWaveOut Alsa{{"varnel_null", CaptureName(Capture)}};
    TRelayDriver Driver{Alsa};
    std::string CaptureDevice;
    std::unique_ptr<TMainForm> Form;
};

// A change is taken up at the first completion after it, and then only behind the buffer that plays next, so
// the stream holds the old tone at least to the end of the buffer after the last one that had come back
// before the change, and takes up the new tone, gliding over one buffer, at the latest two buffers after the
// first one that had not come back after the change.
TEST_F(EndToEndTest, ANotePickedWhilePlayingGlidesInAfterTheQueuedBuffers)
{
    Open("freq=1000\n[Setup]\nlatency=50\npre-buffer=500\n");
    ASSERT_EQ(Find<TComboBox>("DevicesBox")->ItemIndex(), 1);
    ASSERT_EQ(Find<TLabel>("LabelPCMParams")->Caption(), "24-bit, 96 kHz, stereo");
    Power();
    ASSERT_TRUE(Engine().Active());
    const TPCMFormat Mode = Engine().Mode();
    const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
    const size_t BufferBytes = Ring.BufferBytes;

    // Let the ring turn once, so that buffers re-queued from the notification are played before the change.
    ASSERT_TRUE(WaitInLoopUntil([&] { return Driver.Notifications() > Ring.Count; }, HungRun));
    const size_t Before = Driver.Notifications();
    const TRingAudio::TStream Old = TRingAudio(Engine()).Stream({}, Before + 20, Ring.BufferBytes);
    PickNote(NoteA4);
    const size_t After = Driver.Notifications();
    ASSERT_EQ(Engine().Frequency(), 440);
    ASSERT_EQ(Form->Caption(), "440.0 Hz, -12.0 dB - Varnel");

    ASSERT_TRUE(WaitInLoopUntil([&] { return CapturedBytes(Capture) >= (After + 5) * BufferBytes; }, HungRun));
    Power();
    ASSERT_FALSE(Engine().Active());
    const std::vector<char> Captured = ReadBytes(Capture);
    ASSERT_LE(Captured.size(), Old.Bytes.size()) << "played more than the reference holds";

    // The buffer where the stream leaves the old tone lies in the window the change allows. The glide starts
    // from the old tone's end state, so the first frames of that buffer may still read as before.
    const size_t FirstDifference =
        std::mismatch(Captured.begin(), Captured.end(), Old.Bytes.begin()).first - Captured.begin();
    ASSERT_LT(FirstDifference, Captured.size()) << "the new note was never played";
    const size_t ChangedBuffer = FirstDifference / BufferBytes;
    EXPECT_GE(ChangedBuffer, Before + 1);
    EXPECT_LE(ChangedBuffer, After + 2);

    // From its start on, the new note, going on from the old tone's state at that boundary, until Power off
    // glides it out.
    const size_t Changed = ChangedBuffer * BufferBytes;
    const std::string Shape = ToneShape(Engine(), Captured, Changed, Ring.BufferBytes, Old.Starts[ChangedBuffer]);
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T{3,}G+"))) << Shape;

    // Heard as such: the buffer before the glide holds 1000 Hz, the one after it 440 Hz.
    const auto Dominates = [&](size_t From, double Tone, double Other) {
        const auto Samples = LeftSamples(Captured, From, From + BufferBytes, Mode);
        return PowerAt(Samples, Tone, Mode.Rate) > DominanceRatio * PowerAt(Samples, Other, Mode.Rate);
    };
    EXPECT_TRUE(Dominates(Changed - BufferBytes, 1000, 440));
    EXPECT_TRUE(Dominates(Changed + BufferBytes, 440, 1000));

    Form->close();
    EXPECT_EQ(TProfileFile(Ini.string()).ReadString("Settings", "device"), CaptureDevice);
}

// The stream glides in from silence over its first buffer, so the bytes tell the buffer length as well as
// the mode.
TEST_F(EndToEndTest, ModesAndLatencySetInTheDialogShapeTheNextStart)
{
    Open("[Setup]\nlatency=50\npre-buffer=500\n");
    Setup([](TSetupForm& Dialog) {
        Dialog.EditFormats()->selectAll();
        QTest::keyClicks(Dialog.EditFormats(), "8/44.1 m; 16/48");
        QTest::keyClick(Dialog.TrackLatency(), Qt::Key_PageDown);
        QTest::keyClick(Dialog.EditFormats(), Qt::Key_Escape);
    });
    ASSERT_EQ(Find<TLabel>("LabelPCMParams")->Caption(), "8-bit, 44.1 kHz, mono");
    const std::vector<char> Captured = PlayOneTurn();

    const TRingSize Ring = RingSize(Engine().PreBuffer(), Engine().Latency(), Engine().WaveFormat());
    EXPECT_EQ(Ring.Count, 5u);
    EXPECT_EQ(Ring.BufferBytes, 4410u);  // 100 ms of 8-bit mono at 44.1 kHz
    const std::string Shape = ToneShape(Engine(), Captured, 0, Ring.BufferBytes, {});
    EXPECT_TRUE(std::regex_match(Shape, std::regex("T+G+"))) << Shape;
    EXPECT_GE(Shape.find('G'), size_t{Ring.Count + 1});
}

}  // namespace
