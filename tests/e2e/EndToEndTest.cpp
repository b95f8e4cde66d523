// The program end to end: the main window plays through ALSA into a file, and a note picked while it plays.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "FreqScale.h"
#include "ProfileFile.h"
#include "TempDir.h"
#include "ToneShape.h"
#include "Toolkit.h"
#include "VarnelForm.h"
#include "VarnelFormSetup.h"
#include "VarnelWave.h"

namespace {

// Passes every call on to the real driver and counts the buffers it hands back played, so that a test knows
// where the stream stood when it acted. The count rises before the engine hears of the buffer.
class TCountingDriver final : public TWaveOutDriver {
public:
    explicit TCountingDriver(TWaveOutDriver& Inner) : Inner(Inner) {}

    size_t Played() const { return PlayedCount.load(); }

    uint32_t GetNumDevs() override { return Inner.GetNumDevs(); }
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize) override
    {
        return Inner.GetDevCaps(DeviceID, Caps, CapsSize);
    }
    MMRESULT GetDevice(uint32_t DeviceID, TWaveOutDevice& Device) override { return Inner.GetDevice(DeviceID, Device); }
    void Rescan() override { Inner.Rescan(); }
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                  DWORD_PTR Instance, uint32_t Flags) override
    {
        if (Flags & WAVE_FORMAT_QUERY)
            return Inner.Open(Handle, DeviceID, Format, Callback, Instance, Flags);
        EngineProc = reinterpret_cast<TWaveOutProc>(Callback);
        EngineInstance = Instance;
        return Inner.Open(Handle, DeviceID, Format, reinterpret_cast<DWORD_PTR>(&Relay),
                          reinterpret_cast<DWORD_PTR>(this), Flags);
    }
    MMRESULT PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override
    {
        return Inner.PrepareHeader(Handle, Header, HeaderSize);
    }
    MMRESULT Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override
    {
        return Inner.Write(Handle, Header, HeaderSize);
    }
    MMRESULT Reset(HWAVEOUT Handle) override { return Inner.Reset(Handle); }
    MMRESULT UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize) override
    {
        return Inner.UnprepareHeader(Handle, Header, HeaderSize);
    }
    MMRESULT Close(HWAVEOUT Handle) override { return Inner.Close(Handle); }

private:
    static void Relay(HWAVEOUT Handle, uint32_t Message, DWORD_PTR Instance, DWORD_PTR Param1, DWORD_PTR Param2)
    {
        auto& Self = *reinterpret_cast<TCountingDriver*>(Instance);
        if (Message == WOM_DONE)
            Self.PlayedCount.fetch_add(1);
        Self.EngineProc(Handle, Message, Self.EngineInstance, Param1, Param2);
    }

    TWaveOutDriver& Inner;
    TWaveOutProc EngineProc = nullptr;  // set before the device starts its worker
    DWORD_PTR EngineInstance = 0;
    std::atomic<size_t> PlayedCount{0};
};

// The PCM of the test configuration that writes what it plays into File.
std::string CaptureName(const std::filesystem::path& File) { return "varnel_capture:FILE=\"" + File.string() + "\""; }

std::vector<char> ReadBytes(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

uintmax_t CapturedBytes(const std::filesystem::path& File)
{
    std::error_code Error;
    const uintmax_t Size = std::filesystem::file_size(File, Error);
    return Error ? 0 : Size;
}

// Keeps the window's events flowing until Done holds; false if it never does. The limit only ends a hung run.
bool WaitUntil(const std::function<bool()>& Done)
{
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Limit)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The tone as the ring renders it: buffer after buffer, each going on from the end of the one before. Starts[i]
// is the state at the start of buffer i.
struct TStream {
    std::vector<char> Bytes;
    std::vector<TRenderState> Starts;
};

TStream RenderStream(const TVarnel& Engine, TRenderState State, size_t Buffers, uint32_t BufferBytes)
{
    const uint32_t Frames = BufferBytes / Engine.WaveFormat().nBlockAlign;
    TStream Stream;
    std::vector<char> Buffer(BufferBytes);
    for (size_t I = 0; I < Buffers; ++I) {
        Stream.Starts.push_back(State);
        RenderSine(Engine, Buffer.data(), Frames, State);
        Stream.Bytes.insert(Stream.Bytes.end(), Buffer.begin(), Buffer.end());
    }
    Stream.Starts.push_back(State);
    return Stream;
}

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
        T* Control = Form->findChild<T*>(Name);
        EXPECT_NE(Control, nullptr) << Name;
        return Control;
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
        EXPECT_TRUE(WaitUntil([&] { return Driver.Played() > Ring.Count; }));
        Power();
        EXPECT_FALSE(Engine().Active());
        return ReadBytes(Capture);
    }

    TTempDir Dir;
    const std::filesystem::path Capture = Dir.File("played.raw");
    const std::filesystem::path Ini = Dir.File("varnel.ini");
    TAlsaWaveOut Alsa{{"varnel_null", CaptureName(Capture)}};
    TCountingDriver Driver{Alsa};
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
    ASSERT_TRUE(WaitUntil([&] { return Driver.Played() > Ring.Count; }));
    const size_t Before = Driver.Played();
    const TStream Old = RenderStream(Engine(), {}, Before + 20, Ring.BufferBytes);
    PickNote(NoteA4);
    const size_t After = Driver.Played();
    ASSERT_EQ(Engine().Frequency(), 440);
    ASSERT_EQ(Form->Caption(), "440.0 Hz, -12.0 dB - Varnel");

    ASSERT_TRUE(WaitUntil([&] { return CapturedBytes(Capture) >= (After + 5) * BufferBytes; }));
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
