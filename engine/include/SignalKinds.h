// Each signal described once: its words, the specified controls it uses, its level law and its own parameters.
//
// What the window reads here: SignalDescriptors() fills its signal list in order (Label); DescriptorOf(Kind) gives
// the title's name (Title; empty where the title names the frequency), which specified controls apply (Uses, and
// UnusedReason for the tool tip and accessible description of one that does not), the level track's top (LevelMax)
// and law (Law), and the panel's boxes: Numbers (name, unit, range, default, read and written on a TSignal) and
// Choices (name, and each choice's settings word and label) and Switches. Labels, titles, names and reasons are English
// source texts; the window translates them in the "TSignalKinds" context. SignalRefusal (SignalRefusal.h, in the
// settings library) says in the command line's words why a signal's settings cannot play in a mode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "Noise.h"
#include "Signal.h"
#include "Tone.h"
#include "ValueRender.h"

// How a level in dB sets the signal's size: the tone's peak 2^(L/6) of full scale; noise with the RMS of the tone at
// the same level; two tones sharing the tone's peak in their ratio.
enum class TLevelLaw { Peak, Rms, SharedPeak };

// The specified controls a signal may leave unused.
enum class TSpecifiedControl { Frequency, PhaseDifference, PhaseOffset };

// A number of the signal's own, edited in a box of its panel and kept in the settings file.
struct TSignalNumber {
    std::string_view Name;  // the box's label: "From"
    std::string_view Key;   // in the signal's settings section: "from"
    std::string_view Unit;  // "Hz", "s", or empty for a ratio
    TValueRange Range;
    double Default;
    bool BelowNyquist;  // a frequency the mode must carry: refused at or above half its rate
    double (*Get)(const TSignal&);
    void (*Set)(TSignal&, double);
};

// One choice of a list: its word in the settings file and its label in the window.
struct TChoiceWord {
    std::string_view Word;
    std::string_view Label;
};

// A 1-or-0 value of the signal's own, a check box in its panel.
struct TSignalSwitch {
    std::string_view Name;  // the check box's label
    std::string_view Key;   // in the signal's settings section
    bool (*Get)(const TSignal&);
    void (*Set)(TSignal&, bool);
};

// A choice of the signal's own (the sweep's law), as an index into Words.
struct TSignalChoice {
    std::string_view Name;  // the list's label: "Law"
    std::string_view Key;   // in the signal's settings section
    std::span<const TChoiceWord> Words;
    int (*Get)(const TSignal&);
    void (*Set)(TSignal&, int);
};

struct TSignalDescriptor {
    TSignalKind Kind = TSignalKind::Tone;
    std::string_view Word{};         // the settings file's "signal=" value
    std::string_view Option{};       // the command line's option that chooses it, without "--"; empty for the tone
    std::string_view OptionValue{};  // the option's value that names it ("--noise pink"); empty when it takes numbers
    std::string_view Label{};        // in the window's list of signals
    std::string_view Title{};        // in the window's title; empty: the title names the frequency
    std::string_view StreamName{};   // the sound server's name of the stream, before its format
    bool UsesFrequency = false;
    bool UsesPhaseDifference = false;
    bool UsesPhaseOffset = false;
    std::string_view UnusedReason{};  // why a specified control it does not use is disabled
    TLevelLaw Law = TLevelLaw::Peak;
    double LevelMax = 0;                        // dB: the highest level offered, its peaks below full scale
    std::string_view Section{};                 // the settings file's section of its own values; empty for none
    bool Noise = false;                         // values from a seed: white or pink noise
    TNoiseColour Colour = TNoiseColour::White;  // the noise's; unused by the other signals
    bool RefusedTogether = false;               // its frequencies refused in one line together, not each alone
    std::span<const TSignalNumber> Numbers{};
    std::span<const TSignalChoice> Choices{};
    std::span<const TSignalSwitch> Switches{};
    // Its values frame by frame in units of its amplitude; none for the tone and the sweep, which the sine
    // renderers play.
    TChannelValues (*Values)(const TSignal& Signal, int32_t Rate) = nullptr;
    // The frequency the frequency controls show while it plays, in Hz; none for a signal that has none.
    double (*ShownFrequency)(const TSignal& Signal) = nullptr;

    bool Uses(TSpecifiedControl Control) const;
};

// Every signal in the order the window lists them.
std::span<const TSignalDescriptor> SignalDescriptors();

const TSignalDescriptor& DescriptorOf(TSignalKind Kind);

// Noise: its values come from the seed.
inline bool IsNoise(TSignalKind Kind) { return DescriptorOf(Kind).Noise; }

// The index of Word among the choice's words, in any case of letters; none for another word.
std::optional<int> ChoiceOfWord(const TSignalChoice& Choice, std::string_view Word);

// Whether A and B play the same values: the same signal, its own numbers, choices and switches, and a noise's seed.
bool SameOwnValues(const TSignal& A, const TSignal& B);

// The signal of that settings word, in any case of letters; none for a word no signal has.
const TSignalDescriptor* DescriptorOfWord(std::string_view Word);
