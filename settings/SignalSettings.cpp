// The signal keys of the settings file: which signal plays and its seed, then each signal's own values as its
// descriptor names them.
#include "SignalSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "ProfileFile.h"
#include "SignalKinds.h"

namespace {

constexpr std::string_view SettingsSection = "Settings";
constexpr std::string_view SignalKey = "signal";
// Only the value 1 turns dithering on and only 0 turns it off, as ReadSwitch decides below; any
// other text keeps the default.
constexpr std::string_view DitherKey = "dither";  // 1 or 0, in [Settings]: it applies to every signal
constexpr std::string_view SeedKey = "seed";      // decimal, of the noise and the dither that played last

// A frequency, a length or a ratio: zero, negative and infinite values mean nothing here.
double ReadPositive(const TProfileFile& Ini, std::string_view Section, std::string_view Key, double Default)
{
    // ReadFloat already returns Default for a missing or unparsable key, so this check only
    // catches parsed values such as "0" or "-5", which also fall back to Default.
    const double Value = Ini.ReadFloat(Section, Key, Default);
    return std::isfinite(Value) && Value > 0 ? Value : Default;
}

// 1 or 0; anything else keeps Default.
bool ReadSwitch(const TProfileFile& Ini, std::string_view Section, std::string_view Key, bool Default)
{
    // -1 is neither switch value, so a missing key, unparsable text or a value like "2" all keep
    // Default.
    const int32_t Value = Ini.ReadInteger(Section, Key, -1);
    return Value == 0 || Value == 1 ? Value == 1 : Default;
}

// Each value the file lacks or refuses is taken from Default, not from what Signal held before, so
// a bad key always resets to the default.
void LoadOwnValues(const TProfileFile& Ini, const TSignalDescriptor& Descriptor, const TSignal& Default,
                   TSignal& Signal)
{
    const std::string_view Section = Descriptor.Section;
    for (const TSignalNumber& Number : Descriptor.Numbers)
        Number.Set(Signal, ReadPositive(Ini, Section, Number.Key, Number.Get(Default)));
    for (const TSignalChoice& Choice : Descriptor.Choices) {
        // A missing or unknown word leaves Index empty and keeps the default choice.
        const auto Index = ChoiceOfWord(Choice, Ini.ReadText(Section, Choice.Key, ""));
        Choice.Set(Signal, Index ? *Index : Choice.Get(Default));
    }
    for (const TSignalSwitch& Switch : Descriptor.Switches)
        Switch.Set(Signal, ReadSwitch(Ini, Section, Switch.Key, Switch.Get(Default)));
}

void SaveOwnValues(TProfileFile& Ini, const TSignalDescriptor& Descriptor, const TSignal& Signal)
{
    const std::string_view Section = Descriptor.Section;
    for (const TSignalNumber& Number : Descriptor.Numbers)
        Ini.WriteFloat(Section, Number.Key, Number.Get(Signal));
    for (const TSignalChoice& Choice : Descriptor.Choices)
        Ini.WriteString(Section, Choice.Key, Choice.Words[static_cast<size_t>(Choice.Get(Signal))].Word);
    for (const TSignalSwitch& Switch : Descriptor.Switches)
        Ini.WriteInteger(Section, Switch.Key, Switch.Get(Signal) ? 1 : 0);
}

}  // namespace

// The seed is written as decimal text because WriteInteger carries only 32 bits and a seed has 64.
void SaveSeed(TProfileFile& Ini, uint64_t Seed) { Ini.WriteString(SettingsSection, SeedKey, std::to_string(Seed)); }

std::optional<uint64_t> SavedSeed(const TProfileFile& Ini)
{
    const std::string Text = Ini.ReadText(SettingsSection, SeedKey, "");
    uint64_t Seed = 0;
    // An unsigned from_chars accepts no sign or blank, and the End check refuses trailing text, so
    // "12x", "-1" and a value above 2^64-1 all give nothing.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Seed);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        return std::nullopt;
    return Seed;
}

TSignal LoadSignalSettings(const TProfileFile& Ini, const TSignal& Default)
{
    TSignal Signal = Default;
    const TSignalDescriptor* Chosen = DescriptorOfWord(Ini.ReadText(SettingsSection, SignalKey, ""));
    Signal.Kind = Chosen ? Chosen->Kind : Default.Kind;
    Signal.Dither = ReadSwitch(Ini, SettingsSection, DitherKey, Default.Dither);
    Signal.Seed = SavedSeed(Ini).value_or(Default.Seed);
    // The values of every signal are read, not only those of the chosen one.
    for (const TSignalDescriptor& Descriptor : SignalDescriptors())
        LoadOwnValues(Ini, Descriptor, Default, Signal);
    return Signal;
}

// This only edits the line model; nothing reaches the disk until Save is called on Ini, and the
// seed is written separately by SaveSeed.
void SaveSignalSettings(TProfileFile& Ini, const TSignal& Signal)
{
    Ini.WriteString(SettingsSection, SignalKey, DescriptorOf(Signal.Kind).Word);
    Ini.WriteInteger(SettingsSection, DitherKey, Signal.Dither ? 1 : 0);
    for (const TSignalDescriptor& Descriptor : SignalDescriptors())
        SaveOwnValues(Ini, Descriptor, Signal);
}
