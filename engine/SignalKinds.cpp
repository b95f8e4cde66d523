// The signals' descriptors: each signal's words, controls, level law and own parameters in one row of one table.
#include "SignalKinds.h"

#include <algorithm>
#include <cctype>

#include "Noise.h"

namespace {

// A ratio of amplitudes, 120 dB either way.
constexpr TValueRange RatioRange{0.000001L, 1000000.0L};

constexpr std::string_view NotUsedByTheSignal = "The chosen signal does not use this control.";

constexpr TSignalNumber SweepNumbers[] = {
    {"From", "from", "Hz", FrequencyRange, 20, true, [](const TSignal& S) { return S.Sweep.From; },
     [](TSignal& S, double V) { S.Sweep.From = V; }},
    {"To", "to", "Hz", FrequencyRange, 20000, true, [](const TSignal& S) { return S.Sweep.To; },
     [](TSignal& S, double V) { S.Sweep.To = V; }},
    // As asked: the log law plays the synchronized length nearest to it.
    {"Length", "length", "s", SweepSecondsRange, 10, false, [](const TSignal& S) { return S.Sweep.Seconds; },
     [](TSignal& S, double V) { S.Sweep.Seconds = V; }},
};

constexpr TChoiceWord LawWords[] = {{"log", "Logarithmic"}, {"linear", "Linear"}};
constexpr TChoiceWord RepeatWords[] = {{"once", "Once"}, {"repeat", "Repeat"}, {"updown", "Up and down"}};

constexpr TSignalChoice SweepChoices[] = {
    {"Law", "law", LawWords, [](const TSignal& S) { return static_cast<int>(S.Sweep.Law); },
     [](TSignal& S, int V) { S.Sweep.Law = static_cast<TSweepLaw>(V); }},
    {"Repeat", "repeat", RepeatWords, [](const TSignal& S) { return static_cast<int>(S.Sweep.Repeat); },
     [](TSignal& S, int V) { S.Sweep.Repeat = static_cast<TSweepRepeat>(V); }},
};

constexpr TSignalSwitch NoiseSwitches[] = {
    {"Independent channels", "independent", [](const TSignal& S) { return S.IndependentChannels; },
     [](TSignal& S, bool V) { S.IndependentChannels = V; }},
};

constexpr TSignalNumber TwoToneNumbers[] = {
    {"First", "first", "Hz", FrequencyRange, SmpteTwoTone.Frequency0, true,
     [](const TSignal& S) { return S.TwoTone.Frequency0; }, [](TSignal& S, double V) { S.TwoTone.Frequency0 = V; }},
    {"Second", "second", "Hz", FrequencyRange, SmpteTwoTone.Frequency1, true,
     [](const TSignal& S) { return S.TwoTone.Frequency1; }, [](TSignal& S, double V) { S.TwoTone.Frequency1 = V; }},
    // The first tone's amplitude to the second's.
    {"Ratio", "ratio", "", RatioRange, SmpteTwoTone.Ratio, false, [](const TSignal& S) { return S.TwoTone.Ratio; },
     [](TSignal& S, double V) { S.TwoTone.Ratio = V; }},
};

constexpr double ToneLevelMax = static_cast<double>(LevelRange.Max);

// One row a signal, in the window's order.
const TSignalDescriptor Descriptors[] = {
    {TSignalKind::Tone,
     "tone",
     "",
     "",
     "Steady tone",
     "",
     "Sine test tone",
     true,
     true,
     true,
     NotUsedByTheSignal,
     TLevelLaw::Peak,
     ToneLevelMax,
     "",
     false,
     false,
     {},
     {},
     {}},
    {TSignalKind::Sweep,
     "sweep",
     "sweep",
     "",
     "Sweep",
     "",
     "Sine sweep",
     false,
     true,
     true,
     "A sweep sets its own frequency: these controls follow it as it plays.",
     TLevelLaw::Peak,
     ToneLevelMax,
     "Sweep",
     false,
     false,
     SweepNumbers,
     SweepChoices,
     {}},
    {TSignalKind::WhiteNoise,
     "white",
     "noise",
     "white",
     "White noise",
     "White noise",
     "White noise",
     false,
     false,
     false,
     "Noise has no frequency and no phase.",
     TLevelLaw::Rms,
     WhiteNoiseLevelMax,
     "Noise",
     true,
     false,
     {},
     {},
     NoiseSwitches},
    {TSignalKind::PinkNoise,
     "pink",
     "noise",
     "pink",
     "Pink noise",
     "Pink noise",
     "Pink noise",
     false,
     false,
     false,
     "Noise has no frequency and no phase.",
     TLevelLaw::Rms,
     PinkNoiseLevelMax,
     "Noise",
     true,
     false,
     {},
     {},
     NoiseSwitches},
    {TSignalKind::TwoTone,
     "two-tone",
     "two-tone",
     "",
     "Two tones",
     "Two tones",
     "Two tones",
     false,
     false,
     false,
     "Two tones set their own frequencies and start from phase 0.",
     TLevelLaw::SharedPeak,
     ToneLevelMax,
     "TwoTone",
     false,
     true,
     TwoToneNumbers,
     {},
     {}},
};

bool SameWord(std::string_view A, std::string_view B)
{
    const auto SameLetter = [](char X, char Y) {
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
    return false;
}

std::span<const TSignalDescriptor> SignalDescriptors() { return Descriptors; }

const TSignalDescriptor& DescriptorOf(TSignalKind Kind)
{
    for (const TSignalDescriptor& Descriptor : Descriptors)
        if (Descriptor.Kind == Kind)
            return Descriptor;
    return Descriptors[0];
}

const TSignalDescriptor* DescriptorOfWord(std::string_view Word)
{
    for (const TSignalDescriptor& Descriptor : Descriptors)
        if (SameWord(Word, Descriptor.Word))
            return &Descriptor;
    return nullptr;
}
