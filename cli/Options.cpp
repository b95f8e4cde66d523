// The command line's options: GNU-style long options read into a command and the tone options it takes.
#include "Options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "FreqScale.h"
#include "ModeList.h"
#include "NumText.h"
#include "VarnelWave.h"

namespace {

constexpr double PhaseLimit = 180;  // degrees, the window's phase-difference track

using TApply = std::function<std::optional<std::string>(TOptions&, std::string_view)>;

struct TOptionSpec {
    std::string_view Name;       // without the leading "--"
    std::string_view ValueName;  // empty for an option without a value
    std::string_view Accepts;    // what the value may be
    TApply Apply;
    TCommand Command = TCommand::None;  // for a command: which one; commands exclude each other
};

std::string Quoted(std::string_view Text) { return "'" + std::string(Text) + "'"; }

// Plain decimal as in the settings file: no "nan", "inf" or value beyond the double range.
std::optional<double> ParseNumber(std::string_view Text) { return Text.empty() ? std::nullopt : ParseFileFloat(Text); }

std::optional<double> ParseNote(std::string_view Text)
{
    const auto Index = NoteIndex(Text);
    return Index ? std::optional(NoteToFreq(*Index)) : std::nullopt;
}

std::optional<TPCMFormat> ParseModeEntry(std::string_view Text)
{
    if (Text.find(';') != std::string_view::npos)
        return std::nullopt;
    const TPCMFormats Modes = StrToPCMFormats(Text, '.');
    return Modes.size() == 1 ? std::optional(Modes.front()) : std::nullopt;
}

// An option whose value is a number; the range is checked later, where out-of-range values are clamped.
TApply NumberInto(std::optional<double> TToneOptions::*Field, bool Positive = false)
{
    return [Field, Positive](TOptions& Options, std::string_view Value) -> std::optional<std::string> {
        const auto Number = ParseNumber(Value);
        if (!Number || (Positive && !(*Number > 0)))
            return Quoted(Value) + " is not accepted";
        Options.Tone.*Field = *Number;
        return std::nullopt;
    };
}

TApply CommandSetter(TCommand Command)
{
    return [Command](TOptions& Options, std::string_view Value) -> std::optional<std::string> {
        Options.Command = Command;
        if (Command == TCommand::Render) {
            if (Value.empty())
                return "a file name is missing";
            Options.RenderFile = Value;
        }
        return std::nullopt;
    };
}

std::optional<std::string> ApplyFrequency(TOptions& Options, std::string_view Value)
{
    const auto Hz = ParseNote(Value) ? ParseNote(Value) : ParseNumber(Value);
    if (!Hz)
        return Quoted(Value) + " is not accepted";
    Options.Tone.Frequency = *Hz;
    return std::nullopt;
}

std::optional<std::string> ApplyMode(TOptions& Options, std::string_view Value)
{
    const auto Mode = ParseModeEntry(Value);
    if (!Mode)
        return Quoted(Value) + " is not accepted";
    Options.Tone.Mode = *Mode;
    return std::nullopt;
}

std::optional<std::string> ApplyDevice(TOptions& Options, std::string_view Value)
{
    Options.Tone.Device = std::string(Value);
    return std::nullopt;
}

const std::vector<TOptionSpec>& OptionSpecs()
{
    static const std::vector<TOptionSpec> Specs{
        {"list-devices", "", "", CommandSetter(TCommand::ListDevices), TCommand::ListDevices},
        {"play", "", "", CommandSetter(TCommand::Play), TCommand::Play},
        {"render", "FILE", "a file name, or - for standard output", CommandSetter(TCommand::Render), TCommand::Render},
        {"help", "", "", CommandSetter(TCommand::Help), TCommand::Help},
        {"version", "", "", CommandSetter(TCommand::Version), TCommand::Version},
        {"device", "NAME", "a device name as --list-devices shows it", ApplyDevice},
        {"frequency", "HZ",
         "a number from 0.000001 to 100000, or a note from C0 to B10 such as A4, C#5 or Db5, in either case",
         ApplyFrequency},
        {"level", "DB", "a number from -114 to 0, for both channels", NumberInto(&TToneOptions::Level)},
        {"level0", "DB", "a number from -114 to 0, for the left channel", NumberInto(&TToneOptions::Level0)},
        {"level1", "DB", "a number from -114 to 0, for the right channel", NumberInto(&TToneOptions::Level1)},
        {"phase-difference", "DEGREES", "a number from -180 to 180, right ahead of left",
         NumberInto(&TToneOptions::PhaseDifference)},
        {"mode", "ENTRY", "one mode: bits (8, 16, 24 or 32), /, kHz, and m for mono, such as 24/96 or 16/44.1 m",
         ApplyMode},
        {"latency", "MS", "a number from 50 to 250, the length of one buffer", NumberInto(&TToneOptions::Latency)},
        {"duration", "SECONDS", "a number above 0", NumberInto(&TToneOptions::Duration, true)},
    };
    return Specs;
}

// "--name=value" and "--name" give "name".
std::string_view NameOf(std::string_view Arg)
{
    const std::string_view Rest = Arg.substr(2);
    return Rest.substr(0, Rest.find('='));
}

const TOptionSpec* FindSpec(std::string_view Name)
{
    for (const TOptionSpec& Spec : OptionSpecs())
        if (Spec.Name == Name)
            return &Spec;
    return nullptr;
}

std::string Describe(const TOptionSpec& Spec)
{
    return "--" + std::string(Spec.Name) + " takes " + std::string(Spec.ValueName) + ", " + std::string(Spec.Accepts);
}

// "-h" is the short form of "--help".
std::string_view LongForm(std::string_view Arg) { return Arg == "-h" ? "--help" : Arg; }

// What Arg names among the options, or why it names none; a second use of an option is refused, not taken over
// the first.
std::variant<const TOptionSpec*, std::string> SpecOf(std::string_view Arg, std::vector<std::string_view>& Given)
{
    if (Arg.size() < 3 || Arg.substr(0, 2) != "--")
        return "unexpected argument " + Quoted(Arg) + "; see --help";
    const std::string_view Name = NameOf(Arg);
    const TOptionSpec* Spec = FindSpec(Name);
    if (!Spec)
        return "unknown option " + Quoted(Arg.substr(0, Arg.find('='))) + "; see --help";
    if (std::find(Given.begin(), Given.end(), Name) != Given.end())
        return "--" + std::string(Name) + " is given more than once; see --help";
    Given.push_back(Name);
    return Spec;
}

// The next option of Args at At, applied to Options; At moves past what it used.
std::optional<std::string> ParseOne(const std::vector<std::string_view>& Args, size_t& At, TOptions& Options,
                                    std::vector<std::string_view>& Given)
{
    const std::string_view Arg = LongForm(Args[At++]);
    const auto Found = SpecOf(Arg, Given);
    if (const auto* Problem = std::get_if<std::string>(&Found))
        return *Problem;
    const TOptionSpec& Spec = *std::get<const TOptionSpec*>(Found);
    const std::string Name = "--" + std::string(Spec.Name);
    const size_t Equals = Arg.find('=');
    const bool TakesValue = !Spec.ValueName.empty();
    if (!TakesValue && Equals != std::string_view::npos)
        return Name + " takes no value";
    if (Spec.Command != TCommand::None && Options.Command != TCommand::None)
        return "only one of --list-devices, --play, --render, --help and --version may be given";
    std::string_view Value;
    if (Equals != std::string_view::npos)
        Value = Arg.substr(Equals + 1);
    else if (TakesValue && At < Args.size())
        Value = Args[At++];
    else if (TakesValue)
        return Name + ": a value is missing; " + Describe(Spec);
    if (auto Problem = Spec.Apply(Options, Value))
        return Name + ": " + *Problem + (TakesValue ? "; " + Describe(Spec) : "");
    return std::nullopt;
}

// Tone options belong to --play and --render; the list takes none of them.
std::optional<std::string> CheckCombination(const TOptions& Options, const std::vector<std::string_view>& Args)
{
    const TToneOptions& Tone = Options.Tone;
    if (Options.Command == TCommand::None)
        return "no command; give --play, --render FILE, --list-devices, --help or --version";
    if (Tone.Level && (Tone.Level0 || Tone.Level1))
        return "--level: not together with --level0 or --level1";
    if (Options.Command == TCommand::Render && !Tone.Duration)
        return "--render needs --duration SECONDS, a number above 0";
    if (Options.Command == TCommand::ListDevices && Args.size() > 1)
        return "--list-devices takes no other option";
    return std::nullopt;
}

// Keeps Value within [Min, Max]; a note for the user when it moved.
void ClampInto(std::optional<double>& Value, double Min, double Max, std::string_view Option,
               std::vector<std::string>& Notes)
{
    if (!Value || (*Value >= Min && *Value <= Max))
        return;
    const double Kept = std::clamp(*Value, Min, Max);
    char Text[128];
    std::snprintf(Text, sizeof Text, "--%.*s %.15g is outside %.15g to %.15g; using %.15g",
                  static_cast<int>(Option.size()), Option.data(), *Value, Min, Max, Kept);
    Notes.emplace_back(Text);
    Value = Kept;
}

}  // namespace

bool IsOwnOption(std::string_view Arg)
{
    Arg = LongForm(Arg);
    return Arg.size() > 2 && Arg.substr(0, 2) == "--" && FindSpec(NameOf(Arg));
}

std::variant<TOptions, TUsageError> ParseOptions(const std::vector<std::string_view>& Args)
{
    TOptions Options;
    std::vector<std::string_view> Given;  // option names, each once
    for (size_t At = 0; At < Args.size();)
        if (auto Problem = ParseOne(Args, At, Options, Given))
            return TUsageError{*Problem};
    if (Options.Command == TCommand::Help || Options.Command == TCommand::Version)
        return Options;
    if (auto Problem = CheckCombination(Options, Args))
        return TUsageError{*Problem};
    return Options;
}

std::vector<std::string> ClampToneOptions(TToneOptions& Tone)
{
    std::vector<std::string> Notes;
    const auto Limit = [](long double Bound) { return static_cast<double>(Bound); };
    ClampInto(Tone.Frequency, Limit(FrequencyRange.Min), Limit(FrequencyRange.Max), "frequency", Notes);
    ClampInto(Tone.Level, Limit(LevelRange.Min), Limit(LevelRange.Max), "level", Notes);
    ClampInto(Tone.Level0, Limit(LevelRange.Min), Limit(LevelRange.Max), "level0", Notes);
    ClampInto(Tone.Level1, Limit(LevelRange.Min), Limit(LevelRange.Max), "level1", Notes);
    ClampInto(Tone.PhaseDifference, -PhaseLimit, PhaseLimit, "phase-difference", Notes);
    ClampInto(Tone.Latency, Limit(LatencyRange.Min * 1000), Limit(LatencyRange.Max * 1000), "latency", Notes);
    return Notes;
}

std::string ModeEntry(const TPCMFormat& Mode) { return PCMFormatsToStr({Mode}, '.'); }

std::string UsageText()
{
    std::string Text =
        "Usage: varnel [QT OPTIONS]              the window; it takes only Qt's own options, such as -style NAME\n"
        "       varnel --list-devices            one line per device: its name, a tab, the mode it plays\n"
        "       varnel --play [TONE OPTIONS]     plays until --duration ends or SIGINT/SIGTERM, then glides out\n"
        "       varnel --render FILE --duration SECONDS [TONE OPTIONS]\n"
        "                                        writes the tone to a WAV file (- for standard output)\n"
        "       varnel --help | -h | --version\n"
        "\n"
        "Tone options; each one left out takes the value of the settings file that the window reads:\n";
    for (const TOptionSpec& Spec : OptionSpecs()) {
        if (Spec.ValueName.empty() || Spec.Name == "render")
            continue;
        std::string Head = "  --" + std::string(Spec.Name) + " " + std::string(Spec.ValueName);
        Head.resize(std::max<size_t>(Head.size() + 1, 31), ' ');
        Text += Head + std::string(Spec.Accepts) + "\n";
    }
    Text += "\n"
            "Values outside their range are clamped, with a note on standard error. --mode defaults to the first\n"
            "mode of the settings' list that the device plays. In a mono mode both levels take their combined\n"
            "level and the phase difference is 0, as Power does. --duration is needed by --render; the file holds\n"
            "whole buffers of --latency: the first glides in from silence, the last glides out.\n"
            "Exit status: 0 done, 1 failed, 2 bad usage.\n";
    return Text;
}
