// The tone and setup keys of the settings file, each spelled once: read into an engine and saved from it.
#include "ToneSettings.h"

#include <algorithm>
#include <cmath>

#include "ModeList.h"
#include "ProfileFile.h"
#include "VarnelWave.h"

namespace {

// The settings file keeps latency and pre-buffer as whole milliseconds, and the engine takes
// seconds. Loads multiply by this constant, and saves multiply by MsPerSecond.
constexpr double SecondsPerMs = 0.001;
constexpr int MsPerSecond = 1000;

// A section and key pair, so that reading and writing spell each key the same way.
struct TKey {
    const char* Section;
    const char* Name;
};

constexpr TKey DeviceKey{"Settings", "device"};
constexpr TKey FrequencyKey{"Settings", "freq"};
constexpr TKey LevelKey{"Settings", "level"};  // both channels, when linked
constexpr TKey Level0Key{"Settings", "level0"};
constexpr TKey Level1Key{"Settings", "level1"};
constexpr TKey PhaseDifKey{"Settings", "pha_d"};
constexpr TKey ModesKey{"Setup", "modes"};
constexpr TKey LatencyKey{"Setup", "latency"};       // ms
constexpr TKey PreBufferKey{"Setup", "pre-buffer"};  // ms

double ReadFloat(const TProfileFile& Ini, const TKey& Key, double Default)
{
    return Ini.ReadFloat(Key.Section, Key.Name, Default);
}

// Nearest integer, halves to even (the default rounding mode).
int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

}  // namespace

// Only the presence of "level" decides this. SaveToneSettings removes whichever form it does not
// write, so the answer follows the last save.
bool LinkedLevels(const TProfileFile& Ini) { return Ini.KeyExists(LevelKey.Section, LevelKey.Name); }

void LoadToneSettings(const TProfileFile& Ini, bool Linked, TVarnel& Engine)
{
    // Each read falls back to the engine's current value, so a missing or invalid key leaves that
    // setting unchanged.
    Engine.SetFrequency(ReadFloat(Ini, FrequencyKey, Engine.Frequency()));
    if (Linked) {
        Engine.SetLevel(ReadFloat(Ini, LevelKey, Engine.CombinedLevel()));
    } else {
        Engine.SetLevel0(ReadFloat(Ini, Level0Key, Engine.Level0()));
        Engine.SetLevel1(ReadFloat(Ini, Level1Key, Engine.Level1()));
    }
    Engine.SetPhaseDif(ReadFloat(Ini, PhaseDifKey, Engine.PhaseDif()));
}

void SaveToneSettings(TProfileFile& Ini, bool Linked, const TVarnel& Engine, const std::string& DeviceName)
{
    Ini.WriteString(DeviceKey.Section, DeviceKey.Name, DeviceName);
    Ini.WriteFloat(FrequencyKey.Section, FrequencyKey.Name, Engine.Frequency());
    if (Linked) {
        // A stale "level" left behind would make LinkedLevels report linked on the next load.
        Ini.DeleteKey(Level0Key.Section, Level0Key.Name);
        Ini.DeleteKey(Level1Key.Section, Level1Key.Name);
        Ini.WriteFloat(LevelKey.Section, LevelKey.Name, Engine.CombinedLevel());
    } else {
        Ini.DeleteKey(LevelKey.Section, LevelKey.Name);
        Ini.WriteFloat(Level0Key.Section, Level0Key.Name, Engine.Level0());
        Ini.WriteFloat(Level1Key.Section, Level1Key.Name, Engine.Level1());
    }
    Ini.WriteFloat(PhaseDifKey.Section, PhaseDifKey.Name, Engine.PhaseDif());
}

TSavedSetup LoadSetupSettings(const TProfileFile& Ini, TVarnel& Engine)
{
    // Unlike the tone keys, a missing value here gives 0, not the engine's current value. A stored
    // 20 reaches the engine as 0.02.
    Engine.SetLatency(Ini.ReadInteger(LatencyKey.Section, LatencyKey.Name, 0) * SecondsPerMs);
    Engine.SetPreBuffer(Ini.ReadInteger(PreBufferKey.Section, PreBufferKey.Name, 0) * SecondsPerMs);
    TSavedSetup Setup;
    Setup.DeviceName = Ini.ReadText(DeviceKey.Section, DeviceKey.Name, "");
    // The '.' separator is passed because the file's mode list does not depend on the locale's
    // decimal separator.
    Setup.Formats = StrToPCMFormats(Ini.ReadText(ModesKey.Section, ModesKey.Name, DefaultPCMFormats), '.');
    return Setup;
}

void SaveSetupSettings(TProfileFile& Ini, const TPCMFormats& Formats, const TVarnel& Engine)
{
    Ini.WriteString(ModesKey.Section, ModesKey.Name, PCMFormatsToStr(Formats, '.'));
    // An exact half goes to even, so 12.5 ms is written as 12 and 13.5 ms as 14.
    Ini.WriteInteger(LatencyKey.Section, LatencyKey.Name, RoundHalfEven(Engine.Latency() * MsPerSecond));
    Ini.WriteInteger(PreBufferKey.Section, PreBufferKey.Name, RoundHalfEven(Engine.PreBuffer() * MsPerSecond));
}

int WantedDeviceIndex(const std::vector<std::string>& Names, const std::string& Wanted)
{
    // With no match, index 0 is returned.
    return FindWantedDevice(Names, Wanted).value_or(0);
}

std::optional<int> FindWantedDevice(const std::vector<std::string>& Names, const std::string& Wanted)
{
    // Searching from the back finds the last exact match. For {"a","b","a"} and "a", rend minus
    // Exact is 3, and 3 - 1 gives index 2.
    const auto Exact = std::find(Names.rbegin(), Names.rend(), Wanted);
    if (Exact != Names.rend())
        return static_cast<int>(Names.rend() - Exact) - 1;
    // A cut match is a name that is not Wanted itself but whose CapsName form equals Wanted. It is
    // accepted only when it is the only one, since two such names cannot be told apart.
    const auto WasCut = [&Wanted](const std::string& Name) { return Name != Wanted && CapsName(Name) == Wanted; };
    const auto Cut = std::find_if(Names.begin(), Names.end(), WasCut);
    if (Cut != Names.end() && std::find_if(Cut + 1, Names.end(), WasCut) == Names.end())
        return static_cast<int>(Cut - Names.begin());
    return std::nullopt;
}
