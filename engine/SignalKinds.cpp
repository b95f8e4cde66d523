// The signals' descriptors: each signal's words, controls, level law and own parameters in one row of one table.
#include "SignalKinds.h"

#include <algorithm>
#include <cctype>

#include "TwoTone.h"

namespace {

// A ratio of amplitudes, 120 dB either way.
constexpr TValueRange RatioRange{0.000001L, 1000000.0L};

// Shared by both noise rows as the reason their frequency and phase controls are unused.
constexpr std::string_view NoiseUsesNone = "Noise has no frequency and no phase.";

// Each row reads and writes its field of the signal through the two lambdas at its end, so
// SameOwnValues can compare a row's values without knowing which field it holds.
constexpr TSignalNumber SweepNumbers[] = {
    {"From", "from", "Hz", FrequencyRange, 20, true, [](const TSignal& S) { return S.Sweep.From; },
     [](TSignal& S, double V) { S.Sweep.From = V; }},
    {"To", "to", "Hz", FrequencyRange, 20000, true, [](const TSignal& S) { return S.Sweep.To; },
     [](TSignal& S, double V) { S.Sweep.To = V; }},
    // As asked: the log law plays the synchronized length nearest to it.
    {"Length", "length", "s", SweepSecondsRange, 10, false, [](const TSignal& S) { return S.Sweep.Seconds; },
     [](TSignal& S, double V) { S.Sweep.Seconds = V; }},
};

// A word's index is the value the choice's setter casts to TSweepLaw, so this order must follow
// that enum's order.
constexpr TChoiceWord LawWords[] = {{"log", "Logarithmic"}, {"linear", "Linear"}};
// As with LawWords, the index is cast to TSweepRepeat: "updown" at index 2 stands for the enum's
// third value.
constexpr TChoiceWord RepeatWords[] = {{"once", "Once"}, {"repeat", "Repeat"}, {"updown", "Up and down"}};

// Get and Set pass the enum through int, so ChoiceOfWord's index goes straight into Set.
constexpr TSignalChoice SweepChoices[] = {
    {"Law", "law", LawWords, [](const TSignal& S) { return static_cast<int>(S.Sweep.Law); },
     [](TSignal& S, int V) { S.Sweep.Law = static_cast<TSweepLaw>(V); }},
    {"Repeat", "repeat", RepeatWords, [](const TSignal& S) { return static_cast<int>(S.Sweep.Repeat); },
     [](TSignal& S, int V) { S.Sweep.Repeat = static_cast<TSweepRepeat>(V); }},
};

// Shared by the white and pink rows; the seed is not a switch and is compared on its own in
// SameOwnValues.
constexpr TSignalSwitch NoiseSwitches[] = {
    {"Independent channels", "independent", [](const TSignal& S) { return S.IndependentChannels; },
     [](TSignal& S, bool V) { S.IndependentChannels = V; }},
};

// Defaults come from SmpteTwoTone, so a fresh two-tone signal starts on that pair and ratio.
constexpr TSignalNumber TwoToneNumbers[] = {
    {"First", "first", "Hz", FrequencyRange, SmpteTwoTone.Frequency0, true,
     [](const TSignal& S) { return S.TwoTone.Frequency0; }, [](TSignal& S, double V) { S.TwoTone.Frequency0 = V; }},
    {"Second", "second", "Hz", FrequencyRange, SmpteTwoTone.Frequency1, true,
     [](const TSignal& S) { return S.TwoTone.Frequency1; }, [](TSignal& S, double V) { S.TwoTone.Frequency1 = V; }},
    // The first tone's amplitude to the second's.
    {"Ratio", "ratio", "", RatioRange, SmpteTwoTone.Ratio, false, [](const TSignal& S) { return S.TwoTone.Ratio; },
     [](TSignal& S, double V) { S.TwoTone.Ratio = V; }},
};

// Serves both noise rows: the colour comes from the row of the signal's own kind, not from a
// parameter.
TChannelValues NoiseValuesOf(const TSignal& Signal, int32_t Rate)
{
    const TNoise Noise{DescriptorOf(Signal.Kind).Colour, Signal.Seed, Signal.IndependentChannels};
    // Captures the noise settings and rate by value, so the returned function keeps working after
    // Signal changes or goes away.
    return [Noise, Rate](int Channel, uint64_t First, uint32_t Frames, double* Out) {
        NoiseValues(Noise, Rate, Channel, First, Frames, Out);
    };
}

TChannelValues TwoToneValuesOf(const TSignal& Signal, int32_t Rate)
{
    // The channel is ignored: every channel gets the same two-tone values.
    return [Tones = Signal.TwoTone, Rate](int, uint64_t First, uint32_t Frames, double* Out) {
        TwoToneValues(Tones, Rate, First, Frames, Out);
    };
}

// The first tone's: the frequency controls show one of the two.
double FirstToneFrequency(const TSignal& Signal) { return Signal.TwoTone.Frequency0; }

constexpr double ToneLevelMax = static_cast<double>(LevelRange.Max);

// One row a signal, in the window's order.
const TSignalDescriptor Descriptors[] = {
    {.Kind = TSignalKind::Tone,
     .Word = "tone",
     .Label = "Steady tone",
     .StreamName = "Sine test tone",
     .UsesFrequency = true,
     .UsesPhaseDifference = true,
     .UsesPhaseOffset = true,
     .Law = TLevelLaw::Peak,
     .LevelMax = ToneLevelMax},
    {.Kind = TSignalKind::Sweep,
     .Word = "sweep",
     .Option = "sweep",
     .Label = "Sweep",
     .StreamName = "Sine sweep",
     .UsesPhaseDifference = true,
     .UsesPhaseOffset = true,
     .UnusedReason = "A sweep sets its own frequency: these controls follow it as it plays.",
     .Law = TLevelLaw::Peak,
     .LevelMax = ToneLevelMax,
     .Section = "Sweep",
     .Numbers = SweepNumbers,
     .Choices = SweepChoices},
    {.Kind = TSignalKind::WhiteNoise,
     .Word = "white",
     .Option = "noise",
     .OptionValue = "white",
     .Label = "White noise",
     .Title = "White noise",
     .StreamName = "White noise",
     .UnusedReason = NoiseUsesNone,
     .Law = TLevelLaw::Rms,
     .LevelMax = WhiteNoiseLevelMax,
     .Section = "Noise",
     .Noise = true,
     .Colour = TNoiseColour::White,
     .Switches = NoiseSwitches,
     .Values = NoiseValuesOf},
    {.Kind = TSignalKind::PinkNoise,
     .Word = "pink",
     .Option = "noise",
     .OptionValue = "pink",
     .Label = "Pink noise",
     .Title = "Pink noise",
     .StreamName = "Pink noise",
     .UnusedReason = NoiseUsesNone,
     .Law = TLevelLaw::Rms,
     .LevelMax = PinkNoiseLevelMax,
     .Section = "Noise",
     .Noise = true,
     .Colour = TNoiseColour::Pink,
     .Switches = NoiseSwitches,
     .Values = NoiseValuesOf},
    {.Kind = TSignalKind::TwoTone,
     .Word = "two-tone",
     .Option = "two-tone",
     .Label = "Two tones",
     .Title = "Two tones",
     .StreamName = "Two tones",
     .UnusedReason = "Two tones set their own frequencies and start from phase 0.",
     .Law = TLevelLaw::SharedPeak,
     .LevelMax = ToneLevelMax,
     .Section = "TwoTone",
     .RefusedTogether = true,
     .Numbers = TwoToneNumbers,
     .Values = TwoToneValuesOf,
     .ShownFrequency = FirstToneFrequency},
};

// Case-insensitive and whole-word: the four-iterator std::equal fails on unequal lengths, so
// "SWEEP" matches "sweep" but "swe" does not.
bool SameWord(std::string_view A, std::string_view B)
{
    const auto SameLetter = [](char X, char Y) {
        // Passing a char straight to tolower is undefined for negative values; the cast to
        // unsigned char avoids that.
        return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
    };
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), SameLetter);
}

}  // namespace

bool TSignalDescriptor::Uses(TSpecifiedControl Control) const
{
    switch (Control) {
    case TSpecifiedControl::Frequency: return UsesFrequency;
    case TSpecifiedControl::PhaseDifference: return UsesPhaseDifference;
    case TSpecifiedControl::PhaseOffset: return UsesPhaseOffset;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

std::span<const TSignalDescriptor> SignalDescriptors() { return Descriptors; }

// A linear scan; the table holds five rows.
const TSignalDescriptor& DescriptorOf(TSignalKind Kind)
{
    for (const TSignalDescriptor& Descriptor : Descriptors)
        if (Descriptor.Kind == Kind)
            return Descriptor;
    // A kind with no row gets the first row, the steady tone, so callers always receive a
    // descriptor.
    return Descriptors[0];
}

const TSignalDescriptor* DescriptorOfWord(std::string_view Word)
{
    for (const TSignalDescriptor& Descriptor : Descriptors)
        if (SameWord(Word, Descriptor.Word))
            return &Descriptor;
    // Unknown words give nullptr rather than a default, so a caller can reject the word.
    return nullptr;
}

// The index returned is the one the choice's Set casts to its enum; for example, "UpDown" gives 2.
std::optional<int> ChoiceOfWord(const TSignalChoice& Choice, std::string_view Word)
{
    for (size_t Index = 0; Index < Choice.Words.size(); ++Index)
        if (SameWord(Word, Choice.Words[Index].Word))
            return static_cast<int>(Index);
    return std::nullopt;
}

// Compares only the values a kind owns: its numbers, choices and switches, plus the seed for
// noise. Frequency, phases and level are left out.
bool SameOwnValues(const TSignal& A, const TSignal& B)
{
    if (A.Kind != B.Kind)
        return false;
    const TSignalDescriptor& Descriptor = DescriptorOf(A.Kind);
    // One generic lambda serves numbers, choices and switches, as each row type has a Get; numbers
    // are compared with exact ==.
    const auto Same = [&A, &B](const auto& Value) { return Value.Get(A) == Value.Get(B); };
    return std::all_of(Descriptor.Numbers.begin(), Descriptor.Numbers.end(), Same)
           && std::all_of(Descriptor.Choices.begin(), Descriptor.Choices.end(), Same)
           && std::all_of(Descriptor.Switches.begin(), Descriptor.Switches.end(), Same)
           && (!Descriptor.Noise || A.Seed == B.Seed);
}
