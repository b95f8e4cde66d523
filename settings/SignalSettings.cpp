// The signal keys of the settings file, each spelled once, with the words each choice is kept as.
#include "SignalSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "ProfileFile.h"

namespace {

constexpr std::string_view SettingsSection = "Settings";
constexpr std::string_view SignalKey = "signal";
constexpr std::string_view SweepSection = "Sweep";
constexpr std::string_view FromKey = "from";      // Hz
constexpr std::string_view ToKey = "to";          // Hz
constexpr std::string_view LengthKey = "length";  // s, as asked (the log law may play a little more or less)
constexpr std::string_view LawKey = "law";
constexpr std::string_view RepeatKey = "repeat";
constexpr std::string_view DitherKey = "dither";  // 1 or 0, in [Settings]: it applies to every signal
constexpr std::string_view NoiseSection = "Noise";
constexpr std::string_view IndependentKey = "independent";  // 1: each channel its own noise
constexpr std::string_view TwoToneSection = "TwoTone";
constexpr std::string_view FirstKey = "first";    // Hz
constexpr std::string_view SecondKey = "second";  // Hz
constexpr std::string_view RatioKey = "ratio";    // the first tone's amplitude to the second's

template <class TChoice>
struct TWord {
    TChoice Value;
    std::string_view Word;
};

// One row a signal: a signal added to the list adds its word here.
constexpr TWord<TSignalKind> SignalWords[] = {{TSignalKind::Tone, "tone"},
                                              {TSignalKind::Sweep, "sweep"},
                                              {TSignalKind::WhiteNoise, "white"},
                                              {TSignalKind::PinkNoise, "pink"},
                                              {TSignalKind::TwoTone, "two-tone"}};
constexpr TWord<TSweepLaw> LawWords[] = {{TSweepLaw::Log, "log"}, {TSweepLaw::Linear, "linear"}};
constexpr TWord<TSweepRepeat> RepeatWords[] = {
    {TSweepRepeat::Once, "once"}, {TSweepRepeat::Repeat, "repeat"}, {TSweepRepeat::UpDown, "updown"}};

bool SameWord(std::string_view A, std::string_view B)
{
    const auto SameLetter = [](char X, char Y) {
        return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
    };
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), SameLetter);
}

template <class TChoice, size_t N>
TChoice ReadChoice(const TProfileFile& Ini, std::string_view Section, std::string_view Key,
                   const TWord<TChoice> (&Words)[N], TChoice Default)
{
    const std::string Text = Ini.ReadText(Section, Key, "");
    for (const TWord<TChoice>& Row : Words)
        if (SameWord(Text, Row.Word))
            return Row.Value;
    return Default;
}

template <class TChoice, size_t N>
void WriteChoice(TProfileFile& Ini, std::string_view Section, std::string_view Key, const TWord<TChoice> (&Words)[N],
                 TChoice Value)
{
    for (const TWord<TChoice>& Row : Words)
        if (Row.Value == Value)
            Ini.WriteString(Section, Key, Row.Word);
}

// A frequency, a length or a ratio: zero, negative and infinite values mean nothing here.
double ReadPositive(const TProfileFile& Ini, std::string_view Section, std::string_view Key, double Default)
{
    const double Value = Ini.ReadFloat(Section, Key, Default);
    return std::isfinite(Value) && Value > 0 ? Value : Default;
}

// 1 or 0; anything else keeps Default.
bool ReadSwitch(const TProfileFile& Ini, std::string_view Section, std::string_view Key, bool Default)
{
    const int32_t Value = Ini.ReadInteger(Section, Key, -1);
    return Value == 0 || Value == 1 ? Value == 1 : Default;
}

}  // namespace

TSignal LoadSignalSettings(const TProfileFile& Ini, const TSignal& Default)
{
    TSignal Signal = Default;
    Signal.Kind = ReadChoice(Ini, SettingsSection, SignalKey, SignalWords, Default.Kind);
    Signal.Dither = ReadSwitch(Ini, SettingsSection, DitherKey, Default.Dither);
    Signal.Sweep.From = ReadPositive(Ini, SweepSection, FromKey, Default.Sweep.From);
    Signal.Sweep.To = ReadPositive(Ini, SweepSection, ToKey, Default.Sweep.To);
    Signal.Sweep.Seconds = ReadPositive(Ini, SweepSection, LengthKey, Default.Sweep.Seconds);
    Signal.Sweep.Law = ReadChoice(Ini, SweepSection, LawKey, LawWords, Default.Sweep.Law);
    Signal.Sweep.Repeat = ReadChoice(Ini, SweepSection, RepeatKey, RepeatWords, Default.Sweep.Repeat);
    Signal.IndependentChannels = ReadSwitch(Ini, NoiseSection, IndependentKey, Default.IndependentChannels);
    Signal.TwoTone.Frequency0 = ReadPositive(Ini, TwoToneSection, FirstKey, Default.TwoTone.Frequency0);
    Signal.TwoTone.Frequency1 = ReadPositive(Ini, TwoToneSection, SecondKey, Default.TwoTone.Frequency1);
    Signal.TwoTone.Ratio = ReadPositive(Ini, TwoToneSection, RatioKey, Default.TwoTone.Ratio);
    return Signal;
}

void SaveSignalSettings(TProfileFile& Ini, const TSignal& Signal)
{
    WriteChoice(Ini, SettingsSection, SignalKey, SignalWords, Signal.Kind);
    Ini.WriteInteger(SettingsSection, DitherKey, Signal.Dither ? 1 : 0);
    Ini.WriteFloat(SweepSection, FromKey, Signal.Sweep.From);
    Ini.WriteFloat(SweepSection, ToKey, Signal.Sweep.To);
    Ini.WriteFloat(SweepSection, LengthKey, Signal.Sweep.Seconds);
    WriteChoice(Ini, SweepSection, LawKey, LawWords, Signal.Sweep.Law);
    WriteChoice(Ini, SweepSection, RepeatKey, RepeatWords, Signal.Sweep.Repeat);
    Ini.WriteInteger(NoiseSection, IndependentKey, Signal.IndependentChannels ? 1 : 0);
    Ini.WriteFloat(TwoToneSection, FirstKey, Signal.TwoTone.Frequency0);
    Ini.WriteFloat(TwoToneSection, SecondKey, Signal.TwoTone.Frequency1);
    Ini.WriteFloat(TwoToneSection, RatioKey, Signal.TwoTone.Ratio);
}
