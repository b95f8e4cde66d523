// The tone and setup keys of the settings file, read into an engine in the window's order; no toolkit needed.
#include "ToneSettings.h"

#include <algorithm>

#include "ProfileFile.h"
#include "VarnelWave.h"

namespace {

constexpr double SecondsPerMs = 0.001;

}  // namespace

bool LinkedLevels(const TProfileFile& Ini) { return Ini.KeyExists("Settings", "level"); }

void LoadToneSettings(const TProfileFile& Ini, bool Linked, TVarnel& Engine)
{
    Engine.SetFrequency(Ini.ReadFloat("Settings", "freq", Engine.Frequency()));
    if (Linked) {
        Engine.SetLevel(Ini.ReadFloat("Settings", "level", Engine.CombinedLevel()));
    } else {
        Engine.SetLevel0(Ini.ReadFloat("Settings", "level0", Engine.Level0()));
        Engine.SetLevel1(Ini.ReadFloat("Settings", "level1", Engine.Level1()));
    }
    Engine.SetPhaseDif(Ini.ReadFloat("Settings", "pha_d", Engine.PhaseDif()));
}

TSavedSetup LoadSetupSettings(const TProfileFile& Ini, TVarnel& Engine)
{
    Engine.SetLatency(Ini.ReadInteger("Setup", "latency", 0) * SecondsPerMs);
    Engine.SetPreBuffer(Ini.ReadInteger("Setup", "pre-buffer", 0) * SecondsPerMs);
    TSavedSetup Setup;
    Setup.DeviceName = Ini.ReadText("Settings", "device", "");
    Setup.Formats = StrToPCMFormats(Ini.ReadText("Setup", "modes", DefaultPCMFormats), '.');
    return Setup;
}

int WantedDeviceIndex(const std::vector<std::string>& Names, const std::string& Wanted)
{
    const auto Exact = std::find(Names.rbegin(), Names.rend(), Wanted);
    if (Exact != Names.rend())
        return static_cast<int>(Names.rend() - Exact) - 1;
    const auto WasCut = [&Wanted](const std::string& Name) { return Name != Wanted && CapsName(Name) == Wanted; };
    const auto Cut = std::find_if(Names.begin(), Names.end(), WasCut);
    if (Cut != Names.end() && std::find_if(Cut + 1, Names.end(), WasCut) == Names.end())
        return static_cast<int>(Cut - Names.begin());
    return 0;
}
