// Fuzzes the settings load and save: any file loads, and a saved file reloads to the same settings and saves
// back byte for byte.
#include "FuzzSupport.h"
#include "ModeList.h"
#include "ProfileFile.h"
#include "SignalSettings.h"
#include "VarnelWave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The window's load and save sequence over the settings file layer and the engine, with a fixed screen.
struct TRect {
    // Right and Bottom are far edges, so the work area is Right minus Left wide (1920) and Bottom
    // minus Top high (1040), and ClampEdge's High minus Size is the last edge where the window
    // still fits.
    int32_t Left, Top, Right, Bottom;
};
constexpr TRect WorkArea{0, 0, 1920, 1040};  // pixels
constexpr int32_t WindowWidth = 560;         // pixels
constexpr int32_t WindowHeight = 420;        // pixels
// A fixed value in place of a clock reading means a file without bk_code gets the same BkCode on
// every run.
constexpr int32_t TickCount = 123456;        // ms, the default art seed
// The device list selects the saved name when it is there, else its first device, whose name is saved.
constexpr std::array<std::string_view, 3> DeviceNames{"default", "null", "hw:CARD=PCH,DEV=0"};

// The window-side state that Load builds and Save writes back; CheckSameWindow compares two of
// them field by field.
struct TWindowSettings {
    int32_t X = 0, Y = 0;  // pixels
    int32_t BkCode = 0;
    // True when the file holds a "level" key, whatever its value; it picks whether Save writes one
    // combined level or level0 and level1.
    bool Linked = false;
    std::string Device;  // the selected device's name
    TPCMFormats Formats;
};

// The match is exact and case-sensitive: "null" stays "null", but "NULL" or an empty name becomes
// "default", which Save then writes, so the next load selects it again.
std::string SelectDevice(const std::string& SavedName)
{
    const bool Listed = std::find(DeviceNames.begin(), DeviceNames.end(), SavedName) != DeviceNames.end();
    return std::string(Listed ? std::string_view(SavedName) : DeviceNames.front());
}

// Pulls a stored edge into the work area; a window larger than the area aligns to its low edge.
int32_t ClampEdge(int32_t Edge, int32_t Low, int32_t High, int32_t Size)
{
    // Example for X: stored -50 becomes 0; stored 1900 becomes min(1900, max(0, 1920 - 560)) =
    // 1360; a window wider than 1920 gets max(0, negative) = 0. A clamped edge clamps to itself,
    // so a saved edge reloads unchanged.
    if (Edge < Low)
        Edge = Low;
    return std::min(Edge, std::max(Low, High - Size));
}

TWindowSettings Load(const TProfileFile& File, TVarnel& Engine)
{
    TWindowSettings Window;
    // The defaults centre the window: CentreX 960 and CentreY 520 give a default corner of X 680
    // and Y 310.
    const int32_t CentreX = WorkArea.Left + (WorkArea.Right - WorkArea.Left) / 2;
    const int32_t CentreY = WorkArea.Top + (WorkArea.Bottom - WorkArea.Top) / 2;
    Window.Y = ClampEdge(File.ReadInteger("Visual", "y", CentreY - WindowHeight / 2), WorkArea.Top, WorkArea.Bottom,
                         WindowHeight);
    Window.X = ClampEdge(File.ReadInteger("Visual", "x", CentreX - WindowWidth / 2), WorkArea.Left, WorkArea.Right,
                         WindowWidth);
    Window.BkCode = File.ReadInteger("Visual", "bk_code", TickCount);
    Window.Linked = File.KeyExists("Settings", "level");
    // Each read falls back to the engine's current value, so a missing or unreadable key leaves
    // that value as it was.
    Engine.SetFrequency(File.ReadFloat("Settings", "freq", Engine.Frequency()));
    if (Window.Linked) {
        Engine.SetLevel(File.ReadFloat("Settings", "level", Engine.CombinedLevel()));
    } else {
        Engine.SetLevel0(File.ReadFloat("Settings", "level0", Engine.Level0()));
        Engine.SetLevel1(File.ReadFloat("Settings", "level1", Engine.Level1()));
    }
    Engine.SetPhaseDif(File.ReadFloat("Settings", "pha_d", Engine.PhaseDif()));
    Engine.SetSignal(LoadSignalSettings(File, Engine.Signal()));
    constexpr double SecondsPerMs = 0.001;
    // The file holds whole milliseconds and the engine holds seconds: 250 in the file becomes
    // 0.25, and Save turns it back through ToMs.
    Engine.SetLatency(File.ReadInteger("Setup", "latency", 0) * SecondsPerMs);
    Engine.SetPreBuffer(File.ReadInteger("Setup", "pre-buffer", 0) * SecondsPerMs);
    // A missing key reads as an empty name, which SelectDevice turns into the first listed device.
    Window.Device = SelectDevice(File.ReadText("Settings", "device", ""));
    // A missing key parses the default mode text, always with '.' as the decimal separator, the
    // same one Save prints with.
    Window.Formats = StrToPCMFormats(File.ReadText("Setup", "modes", DefaultPCMFormats), '.');
    return Window;
}

// Seconds to whole milliseconds, halves to even.
int32_t ToMs(double Seconds) { return static_cast<int32_t>(std::nearbyint(Seconds * 1000)); }

// Writes every key Load reads, so a file saved once and loaded again saves the same bytes.
void Save(TProfileFile& File, const TWindowSettings& Window, const TVarnel& Engine)
{
    File.WriteInteger("Visual", "x", Window.X);
    File.WriteInteger("Visual", "y", Window.Y);
    File.WriteInteger("Visual", "bk_code", Window.BkCode);
    File.WriteString("Settings", "device", Window.Device);
    File.WriteFloat("Settings", "freq", Engine.Frequency());
    if (Window.Linked) {
        // The key not used for the chosen form is deleted: a "level" left beside level0 and level1
        // would make the next load linked.
        File.DeleteKey("Settings", "level0");
        File.DeleteKey("Settings", "level1");
        File.WriteFloat("Settings", "level", Engine.CombinedLevel());
    } else {
        File.DeleteKey("Settings", "level");
        File.WriteFloat("Settings", "level0", Engine.Level0());
        File.WriteFloat("Settings", "level1", Engine.Level1());
    }
    File.WriteFloat("Settings", "pha_d", Engine.PhaseDif());
    SaveSignalSettings(File, Engine.Signal());
    SaveSeed(File, Engine.Signal().Seed);
    File.WriteString("Setup", "modes", PCMFormatsToStr(Window.Formats, '.'));
    File.WriteInteger("Setup", "latency", ToMs(Engine.Latency()));
    File.WriteInteger("Setup", "pre-buffer", ToMs(Engine.PreBuffer()));
    // A failed save ends the input as a fault, since the reload below would read stale bytes.
    FUZZ_CHECK(File.Save());
}

// What survives a restart through the file's fifteen-digit floats: half a unit of the fifteenth digit.
constexpr double FileRelativeTolerance = 6e-15;
constexpr double FileAbsoluteTolerance = 1e-300;  // values this small may lose digits as subnormals

// For 440 Hz the allowed difference is about 440 × 6e-15, or 2.6e-12 Hz.
bool IsNear(double Reloaded, double Original)
{
    return std::fabs(Reloaded - Original) <= FileRelativeTolerance * std::fabs(Original) + FileAbsoluteTolerance;
}

// NaN fails both comparisons, so a NaN value counts as out of range.
bool InRange(double Value, const TValueRange& Range)
{
    return Value >= static_cast<double>(Range.Min) && Value <= static_cast<double>(Range.Max);
}

void CheckInRange(const TVarnel& Engine)
{
    FUZZ_CHECK(InRange(Engine.Frequency(), FrequencyRange));
    FUZZ_CHECK(InRange(Engine.Level0(), LevelRange));
    FUZZ_CHECK(InRange(Engine.Level1(), LevelRange));
    FUZZ_CHECK(InRange(Engine.Latency(), LatencyRange));
    FUZZ_CHECK(InRange(Engine.PreBuffer(), PreBufferRange));
    FUZZ_CHECK(std::isfinite(Engine.PhaseDif()));
    const TSignal Signal = Engine.Signal();
    FUZZ_CHECK(InRange(Signal.Sweep.From, FrequencyRange));
    FUZZ_CHECK(InRange(Signal.Sweep.To, FrequencyRange));
    FUZZ_CHECK(InRange(Signal.Sweep.Seconds, SweepSecondsRange));
    FUZZ_CHECK(InRange(Signal.TwoTone.Frequency0, FrequencyRange));
    FUZZ_CHECK(InRange(Signal.TwoTone.Frequency1, FrequencyRange));
    FUZZ_CHECK(std::isfinite(Signal.TwoTone.Ratio) && Signal.TwoTone.Ratio > 0);
}

void CheckSameWindow(const TWindowSettings& Reloaded, const TWindowSettings& Saved)
{
    FUZZ_CHECK(Reloaded.X == Saved.X && Reloaded.Y == Saved.Y);
    FUZZ_CHECK(Reloaded.BkCode == Saved.BkCode);
    FUZZ_CHECK(Reloaded.Linked == Saved.Linked);
    FUZZ_CHECK(Reloaded.Device == Saved.Device);
    // a list too long for its text keeps its first entries
    FUZZ_CHECK(Reloaded.Formats.size() <= Saved.Formats.size());
    // The size check above keeps this read of Saved within its entries; together they require the
    // reloaded list to be a prefix of the saved one.
    FUZZ_CHECK(std::equal(Reloaded.Formats.begin(), Reloaded.Formats.end(), Saved.Formats.begin()));
}

void CheckSameEngine(const TVarnel& Reloaded, const TVarnel& Saved)
{
    FUZZ_CHECK(IsNear(Reloaded.Frequency(), Saved.Frequency()));
    FUZZ_CHECK(IsNear(Reloaded.Level0(), Saved.Level0()));
    FUZZ_CHECK(IsNear(Reloaded.Level1(), Saved.Level1()));
    FUZZ_CHECK(IsNear(Reloaded.PhaseDif(), Saved.PhaseDif()));
    // Latencies are compared in whole milliseconds because that is all the file keeps.
    FUZZ_CHECK(ToMs(Reloaded.Latency()) == ToMs(Saved.Latency()));
    FUZZ_CHECK(ToMs(Reloaded.PreBuffer()) == ToMs(Saved.PreBuffer()));
    const TSignal Again = Reloaded.Signal(), Signal = Saved.Signal();
    FUZZ_CHECK(Again.Kind == Signal.Kind);
    FUZZ_CHECK(Again.Dither == Signal.Dither);
    FUZZ_CHECK(Again.Seed == Signal.Seed);
    FUZZ_CHECK(IsNear(Again.Sweep.From, Signal.Sweep.From));
    FUZZ_CHECK(IsNear(Again.Sweep.To, Signal.Sweep.To));
    FUZZ_CHECK(IsNear(Again.Sweep.Seconds, Signal.Sweep.Seconds));
    FUZZ_CHECK(Again.Sweep.Law == Signal.Sweep.Law && Again.Sweep.Repeat == Signal.Sweep.Repeat);
    FUZZ_CHECK(Again.IndependentChannels == Signal.IndependentChannels);
    FUZZ_CHECK(IsNear(Again.TwoTone.Frequency0, Signal.TwoTone.Frequency0));
    FUZZ_CHECK(IsNear(Again.TwoTone.Frequency1, Signal.TwoTone.Frequency1));
    FUZZ_CHECK(IsNear(Again.TwoTone.Ratio, Signal.TwoTone.Ratio));
}

}  // namespace

// The first load reads the fuzz bytes and saves; the second load reads that saved file, must match
// the first in window and engine, and must save the very same bytes back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // One path is reused for every input; WriteWholeFile replaces its content each time.
    static const std::string Path = ScratchPath("varnel.ini");
    const std::string_view Content = AsText(Data, Size);
    WriteWholeFile(Path, Content);

    TVarnel First;
    TProfileFile FirstFile(Path);
    const TWindowSettings FirstWindow = Load(FirstFile, First);
    CheckInRange(First);
    Save(FirstFile, FirstWindow, First);
    const std::string FirstSaved = ReadWholeFile(Path);

    TVarnel Second;
    TProfileFile SecondFile(Path);
    const TWindowSettings SecondWindow = Load(SecondFile, Second);
    CheckInRange(Second);
    CheckSameWindow(SecondWindow, FirstWindow);
    CheckSameEngine(Second, First);
    Save(SecondFile, SecondWindow, Second);
    // Byte equality shows that a saved file is a fixed point: loading and saving it again changes
    // nothing.
    FUZZ_CHECK(ReadWholeFile(Path) == FirstSaved);
    return 0;
}
