// The window's settings file, read at start and written at close through the settings library's keys.
#include "WindowSettings.h"

#include <algorithm>
#include <string>

#include "NumText.h"
#include "ProfileFile.h"
#include "SignalKinds.h"
#include "SignalSettings.h"
#include "ToneSettings.h"
#include "VarnelWave.h"

namespace {

constexpr std::string_view VisualSection = "Visual";
constexpr std::string_view LevelsSection = "Levels";

std::string LevelKey(TSignalKind Kind, char Channel) { return std::string(DescriptorOf(Kind).Word) + Channel; }

TLevelPair EngineLevels(const TVarnel& Engine) { return {Engine.Level0(), Engine.Level1()}; }

}  // namespace

TLevelPair TSignalLevels::Of(TSignalKind Kind) const
{
    const auto Found = Kept.find(Kind);
    const TLevelPair Levels = Found != Kept.end() ? Found->second : Fallback;
    const double Max = DescriptorOf(Kind).LevelMax;
    return {std::min(Levels.Left, Max), std::min(Levels.Right, Max)};
}

void TSignalLevels::Load(const TProfileFile& Ini)
{
    for (const TSignalDescriptor& Signal : SignalDescriptors()) {
        const std::string Left = LevelKey(Signal.Kind, '0');
        const std::string Right = LevelKey(Signal.Kind, '1');
        if (Ini.KeyExists(LevelsSection, Left) && Ini.KeyExists(LevelsSection, Right))
            Keep(Signal.Kind, {Ini.ReadFloat(LevelsSection, Left, Fallback.Left),
                               Ini.ReadFloat(LevelsSection, Right, Fallback.Right)});
    }
}

// The chosen signal's levels stand in the tone's keys already: written once.
void TSignalLevels::Save(TProfileFile& Ini, TSignalKind Chosen) const
{
    for (const auto& [Kind, Levels] : Kept) {
        if (Kind == Chosen) {
            Ini.DeleteKey(LevelsSection, LevelKey(Kind, '0'));
            Ini.DeleteKey(LevelsSection, LevelKey(Kind, '1'));
        } else {
            Ini.WriteFloat(LevelsSection, LevelKey(Kind, '0'), Levels.Left);
            Ini.WriteFloat(LevelsSection, LevelKey(Kind, '1'), Levels.Right);
        }
    }
}

// The tone's keys hold the levels of the signal chosen at close, so that the command line plays it as it was heard;
// each other signal's come from [Levels], or from those where an older file has none.
void TWindowSettings::Load(TVarnel& Engine, int32_t DefaultBkCode)
{
    const TProfileFile Ini(Path);
    X = ParseFileInt(Ini.ReadText(VisualSection, "x", ""));
    Y = ParseFileInt(Ini.ReadText(VisualSection, "y", ""));
    BkCode = Ini.ReadInteger(VisualSection, "bk_code", DefaultBkCode);
    Linked = LinkedLevels(Ini);
    LoadToneSettings(Ini, Linked, Engine);
    Engine.SetSignal(LoadSignalSettings(Ini, Engine.Signal()));
    Levels.SetFallback(EngineLevels(Engine));
    Levels.Load(Ini);
    Levels.Keep(Engine.Signal().Kind, EngineLevels(Engine));
    TSavedSetup Setup = LoadSetupSettings(Ini, Engine);
    DeviceName = std::move(Setup.DeviceName);
    Formats = std::move(Setup.Formats);
}

void TWindowSettings::Save(int32_t Left, int32_t Top, const TVarnel* Engine)
{
    TProfileFile Ini(Path);
    Ini.WriteInteger(VisualSection, "x", Left);
    Ini.WriteInteger(VisualSection, "y", Top);
    Ini.WriteInteger(VisualSection, "bk_code", BkCode);
    if (Engine) {
        SaveToneSettings(Ini, Linked, *Engine, DeviceName);
        SaveSignalSettings(Ini, Engine->Signal());
        SaveSeed(Ini, Engine->Signal().Seed);  // shown in the window, so that --seed repeats its noise
        Levels.Keep(Engine->Signal().Kind, EngineLevels(*Engine));
        Levels.Save(Ini, Engine->Signal().Kind);
        SaveSetupSettings(Ini, Formats, *Engine);
    }
    Ini.Save();
}
