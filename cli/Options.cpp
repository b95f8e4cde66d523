// The command line's options: GNU-style long options read into a command and the tone options it takes.
#include "Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "Dither.h"
#include "FreqScale.h"
#include "ModeList.h"
#include "NumText.h"
#include "SignalKinds.h"
#include "SignalRefusal.h"
#include "VarnelWave.h"

namespace {

// Both bounds of the clamp in ClampToneOptions: a phase difference of 200 is kept at 180, and one
// of -200 at -180.
constexpr double PhaseLimit = 180;  // degrees, the window's phase-difference track

using TApply = std::function<std::optional<std::string>(TOptions&, std::string_view)>;

// One row of the option table. ParseOne finds the row by name, refuses a value on a row without
// ValueName, and hands Apply the value; OptionLines prints Name, ValueName and Accepts for --help.
struct TOptionSpec {
    std::string_view Name;       // without the leading "--"
    std::string_view ValueName;  // empty for an option without a value
    std::string_view Accepts;    // what the value may be
    // Stores the value into the options and returns the problem text, or nullopt when accepted; a
    // flag's Apply gets an empty value.
    TApply Apply;
    TCommand Command = TCommand::None;  // for a command: which one; commands exclude each other
};

// Wraps a value in single quotes for messages, so an empty value still shows as ''.
std::string Quoted(std::string_view Text) { return "'" + std::string(Text) + "'"; }

// "a, b and c": each word after Prefix, the last two joined by Last.
std::string Listed(const std::vector<std::string_view>& Words, std::string_view Prefix, std::string_view Last)
{
    // With Last " and ", the words sweep, noise and two-tone under the prefix "--" give "--sweep,
    // --noise and --two-tone". Index 1 is not the last of three, so it takes ", "; index 2 is the
    // last, so it takes " and ". One word gives just that word, and none gives an empty text.
    std::string Text;
    for (size_t Index = 0; Index < Words.size(); ++Index) {
        if (Index > 0)
            Text += Index + 1 == Words.size() ? Last : ", ";
        Text += std::string(Prefix) + std::string(Words[Index]);
    }
    return Text;
}

// Plain decimal as in the settings file: no "nan", "inf" or value beyond the double range.
std::optional<double> ParseNumber(std::string_view Text) { return Text.empty() ? std::nullopt : ParseFileFloat(Text); }

// A note name such as A4 becomes its frequency through NoteIndex and NoteToFreq; text that names
// no note gives nullopt, so the caller can try it as a number instead.
std::optional<double> ParseNote(std::string_view Text)
{
    const auto Index = NoteIndex(Text);
    return Index ? std::optional(NoteToFreq(*Index)) : std::nullopt;
}

// Text holding ';' is refused outright, and the parse must give exactly one mode; any other count
// is refused.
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
    // Positive refuses 0 and negative values, as --duration needs. The negated comparison also
    // refuses a NaN. Bounds are not checked here; ClampToneOptions applies them after parsing.
    return [Field, Positive](TOptions& Options, std::string_view Value) -> std::optional<std::string> {
        const auto Number = ParseNumber(Value);
        if (!Number || (Positive && !(*Number > 0)))
            return Quoted(Value) + " is not accepted";
        Options.Tone.*Field = *Number;
        return std::nullopt;
    };
}

// Records which command was given. Only --render reads the value: its file name must not be empty,
// and "-" is kept as the name for standard output.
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

// A note is tried before a number, so "A4" is a note. A plain number is taken as is, even 0 or a
// negative; ClampToneOptions later moves it into FrequencyRange.
std::optional<std::string> ApplyFrequency(TOptions& Options, std::string_view Value)
{
    const auto Hz = ParseNote(Value) ? ParseNote(Value) : ParseNumber(Value);
    if (!Hz)
        return Quoted(Value) + " is not accepted";
    Options.Tone.Frequency = *Hz;
    return std::nullopt;
}

// "F1:F2", each as --frequency takes it; the log law needs both above 0.
std::optional<std::string> ApplySweep(TOptions& Options, std::string_view Value)
{
    // Without a colon there is no pair, so "1000" alone is refused.
    const size_t Colon = Value.find(':');
    if (Colon == std::string_view::npos)
        return Quoted(Value) + " is not accepted";
    // Scratch options let ApplyFrequency parse each side without touching Options. Nothing is
    // stored unless both sides are accepted.
    TOptions From;
    TOptions To;
    // The short-circuit order matters: the frequencies are dereferenced only after both parses
    // succeeded. Each side must be above 0 before clamping, so "0:1000" is refused here rather
    // than clamped.
    if (ApplyFrequency(From, Value.substr(0, Colon)) || ApplyFrequency(To, Value.substr(Colon + 1))
        || !(*From.Tone.Frequency > 0) || !(*To.Tone.Frequency > 0))
        return Quoted(Value) + " is not accepted";
    Options.Tone.SweepFrom = From.Tone.Frequency;
    Options.Tone.SweepTo = To.Tone.Frequency;
    return std::nullopt;
}

std::optional<std::string> ApplySweepLaw(TOptions& Options, std::string_view Value)
{
    // Only the exact lowercase words are accepted; "Log" is refused.
    if (Value != "log" && Value != "linear")
        return Quoted(Value) + " is not accepted";
    Options.Tone.SweepLaw = Value == "log" ? TSweepLaw::Log : TSweepLaw::Linear;
    return std::nullopt;
}

std::optional<std::string> ApplyInverse(TOptions& Options, std::string_view Value)
{
    // An inverse filter needs a real file: "-" is refused here, although --render takes it for
    // standard output.
    if (Value.empty() || Value == "-")
        return Quoted(Value) + " is not accepted";
    Options.InverseFile = Value;
    return std::nullopt;
}

std::optional<std::string> ApplyMode(TOptions& Options, std::string_view Value)
{
    // Whatever ParseModeEntry refuses, whether a list or unreadable text, gives the same message.
    const auto Mode = ParseModeEntry(Value);
    if (!Mode)
        return Quoted(Value) + " is not accepted";
    Options.Tone.Mode = *Mode;
    return std::nullopt;
}

// The noise whose descriptor --noise names by Value.
std::optional<std::string> ApplyNoise(TOptions& Options, std::string_view Value)
{
    // Only noise descriptors are matched, by their OptionValue; the chosen colour is later turned
    // into a signal kind by GivenSignalKind.
    for (const TSignalDescriptor& Descriptor : SignalDescriptors())
        if (Descriptor.Noise && Descriptor.OptionValue == Value) {
            Options.Tone.Noise = Descriptor.Colour;
            return std::nullopt;
        }
    return Quoted(Value) + " is not accepted";
}

// The colours --noise takes: "white or pink".
std::string_view NoiseAccepts()
{
    // The text is built once and kept in a static, because the option table keeps it as a
    // string_view in Accepts; a temporary string would leave that view dangling.
    static const std::string Text = [] {
        std::vector<std::string_view> Words;
        for (const TSignalDescriptor& Descriptor : SignalDescriptors())
            if (Descriptor.Noise)
                Words.push_back(Descriptor.OptionValue);
        return Listed(Words, "", " or ");
    }();
    return Text;
}

// "F0:F1" or "F0:F1:RATIO"; each frequency within the tone's range, the two apart, the ratio above 0.
std::optional<TTwoTone> ParseTwoTone(std::string_view Text)
{
    // The two named pairs are matched before any number parsing, and only in lowercase.
    if (Text == "smpte")
        return SmpteTwoTone;
    if (Text == "ccif")
        return CcifTwoTone;
    std::vector<std::optional<double>> Numbers;
    // Splits at every colon. The last piece's length is npos - From, which takes the rest of the
    // text. An empty piece, as in "1000:", parses to nullopt and so refuses the whole value.
    for (size_t From = 0;;) {
        const size_t Colon = Text.find(':', From);
        Numbers.push_back(ParseNumber(Text.substr(From, Colon - From)));
        if (Colon == std::string_view::npos)
            break;
        From = Colon + 1;
    }
    // "1000:1300" gives two numbers, a ratio of 1; "1000:1300:2" gives three; "1:2:3:4" gives four
    // and is refused. Every piece, the ratio included, must be above 0.
    if ((Numbers.size() != 2 && Numbers.size() != 3)
        || std::any_of(Numbers.begin(), Numbers.end(), [](const auto& Number) { return !Number || !(*Number > 0); }))
        return std::nullopt;
    const TTwoTone Tones{*Numbers[0], *Numbers[1], Numbers.size() == 3 ? *Numbers[2] : 1.0};
    const auto InRange = [](double Hz) { return Hz >= double(FrequencyRange.Min) && Hz <= double(FrequencyRange.Max); };
    // The frequencies are checked against FrequencyRange here, not clamped as --frequency is.
    // Equal frequencies are refused, so 1000:1000 fails.
    if (!InRange(Tones.Frequency0) || !InRange(Tones.Frequency1) || Tones.Frequency0 == Tones.Frequency1)
        return std::nullopt;
    return Tones;
}

std::optional<std::string> ApplyTwoTone(TOptions& Options, std::string_view Value)
{
    // The field is assigned even on failure, to nullopt, so a refused pair leaves no two tones
    // behind.
    Options.Tone.TwoTone = ParseTwoTone(Value);
    return Options.Tone.TwoTone ? std::nullopt : std::optional(Quoted(Value) + " is not accepted");
}

std::optional<std::string> ApplySeed(TOptions& Options, std::string_view Value)
{
    uint64_t Seed = 0;
    // from_chars into uint64_t refuses a sign, spaces and anything above 18446744073709551615,
    // which reports out of range. The End check refuses trailing text such as "12x", which
    // from_chars would otherwise stop before.
    const auto [End, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), Seed);
    if (Value.empty() || Error != std::errc() || End != Value.data() + Value.size())
        return Quoted(Value) + " is not accepted";
    Options.Tone.Seed = Seed;
    return std::nullopt;
}

// The value is ignored; ParseOne has already refused "--dither=x" for options without a ValueName.
TApply FlagSetter(bool TToneOptions::*Field)
{
    return [Field](TOptions& Options, std::string_view) -> std::optional<std::string> {
        Options.Tone.*Field = true;
        return std::nullopt;
    };
}

// Any text is kept, even an empty one; it is matched against the device names only when a command
// chooses a device.
std::optional<std::string> ApplyDevice(TOptions& Options, std::string_view Value)
{
    Options.Tone.Device = std::string(Value);
    return std::nullopt;
}

const std::vector<TOptionSpec>& OptionSpecs()
{
    // Built once; SpecOf, OptionLines and IsOwnOption all search it in this order, which is also
    // the order of the --help lines within each group.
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
        {"noise", "COLOUR", NoiseAccepts(), ApplyNoise},
        {"two-tone", "PAIR",
         "smpte (60 Hz and 7 kHz at 4:1), ccif (19 and 20 kHz at 1:1), or F1:F2[:RATIO], two different frequencies "
         "in Hz and the first one's amplitude to the second's (1 when left out), such as 1000:1300:2",
         ApplyTwoTone},
        {"seed", "N", "a whole number from 0 to 18446744073709551615", ApplySeed},
        {"dither", "", "TPDF dither of 2 LSB peak to peak added before rounding; not in 32-bit modes",
         FlagSetter(&TToneOptions::Dither)},
        {"independent-channels", "", "with --noise: each channel a noise of its own, instead of the same in both",
         FlagSetter(&TToneOptions::IndependentChannels)},
        {"sweep", "F1:F2", "two frequencies above 0 as --frequency takes them, from and to, such as 20:20000 or A2:A6",
         ApplySweep},
        {"sweep-law", "LAW", "log (synchronized, for measurement) or linear", ApplySweepLaw},
        {"inverse", "FILE", "a file name for the sweep's inverse filter, a 32-bit float mono WAV", ApplyInverse},
    };
    return Specs;
}

// "--name=value" and "--name" give "name".
std::string_view NameOf(std::string_view Arg)
{
    // "--mode=24/96" gives "mode", and "--play" has no '=', so find gives npos and the whole rest
    // is kept. The caller must already know that Arg starts with "--".
    const std::string_view Rest = Arg.substr(2);
    return Rest.substr(0, Rest.find('='));
}

const TOptionSpec* FindSpec(std::string_view Name)
{
    // A linear search on the exact name; no abbreviations are taken, so "--freq" is unknown.
    for (const TOptionSpec& Spec : OptionSpecs())
        if (Spec.Name == Name)
            return &Spec;
    return nullptr;
}

std::string Describe(const TOptionSpec& Spec)
{
    // Called only for options that take a value, so ValueName is never empty here: "--latency
    // takes MS, a number from 50 to 250, …".
    return "--" + std::string(Spec.Name) + " takes " + std::string(Spec.ValueName) + ", " + std::string(Spec.Accepts);
}

// "-h" is the short form of "--help".
std::string_view LongForm(std::string_view Arg) { return Arg == "-h" ? "--help" : Arg; }

// What Arg names among the options, or why it names none; a second use of an option is refused, not taken over
// the first.
std::variant<const TOptionSpec*, std::string> SpecOf(std::string_view Arg, std::vector<std::string_view>& Given)
{
    // "-x", "-" and a bare "--" are refused as unexpected; only "-h" has become a long form before
    // this point.
    if (Arg.size() < 3 || Arg.substr(0, 2) != "--")
        return "unexpected argument " + Quoted(Arg) + "; see --help";
    const std::string_view Name = NameOf(Arg);
    const TOptionSpec* Spec = FindSpec(Name);
    if (!Spec)
        return "unknown option " + Quoted(Arg.substr(0, Arg.find('='))) + "; see --help";
    // Given keeps names as views into the argument strings, which outlive the parse. A command
    // given twice is caught here, before the test of one command.
    if (std::find(Given.begin(), Given.end(), Name) != Given.end())
        return "--" + std::string(Name) + " is given more than once; see --help";
    Given.push_back(Name);
    return Spec;
}

// The next option of Args at At, applied to Options; At moves past what it used.
std::optional<std::string> ParseOne(const std::vector<std::string_view>& Args, size_t& At, TOptions& Options,
                                    std::vector<std::string_view>& Given)
{
    // At is advanced before anything else, so on success it always passes the option, and also its
    // value when that comes as the next argument.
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
    // Commands exclude each other: "--play --render f" is refused at --render. A repeat of the
    // same command never gets here, because SpecOf has already refused it.
    if (Spec.Command != TCommand::None && Options.Command != TCommand::None)
        return "only one of --list-devices, --play, --render, --help and --version may be given";
    std::string_view Value;
    // "--name=value" wins over the next argument. Otherwise the next argument is taken as the
    // value whatever it looks like, so "--render --play" names a file "--play".
    if (Equals != std::string_view::npos)
        Value = Arg.substr(Equals + 1);
    else if (TakesValue && At < Args.size())
        Value = Args[At++];
    else if (TakesValue)
        return Name + ": a value is missing; " + Describe(Spec);
    // A refused value gets the option's name in front, and for options with values the Describe
    // text after it.
    if (auto Problem = Spec.Apply(Options, Value))
        return Name + ": " + *Problem + (TakesValue ? "; " + Describe(Spec) : "");
    return std::nullopt;
}

// The options that choose a signal, each once, in the order of the signals: "sweep", "noise", "two-tone".
std::vector<std::string_view> SignalOptionNames()
{
    // Several descriptors may share one option, as the noise colours share --noise, so each name
    // is kept once, in descriptor order.
    std::vector<std::string_view> Names;
    for (const TSignalDescriptor& Descriptor : SignalDescriptors())
        if (!Descriptor.Option.empty() && std::find(Names.begin(), Names.end(), Descriptor.Option) == Names.end())
            Names.push_back(Descriptor.Option);
    return Names;
}

// One signal at most; the options of a signal only with it. Without a signal option the settings' signal plays,
// which may be noise: --seed and --independent-channels are then checked against it when it is known.
std::optional<std::string> CheckSignal(const TToneOptions& Tone, const std::vector<std::string_view>& Given)
{
    const std::vector<std::string_view> Names = SignalOptionNames();
    const auto IsGiven = [&Given](std::string_view Name) {
        return std::find(Given.begin(), Given.end(), Name) != Given.end();
    };
    // Counting names rather than the parsed fields catches "--noise white --sweep 20:20000" even
    // though GivenSignalKind would pick only one of them.
    if (std::count_if(Names.begin(), Names.end(), IsGiven) > 1)
        return "only one of " + Listed(Names, "--", " and ") + " may be given";
    const std::optional<TSignalKind> Kind = GivenSignalKind(Tone);
    // With no signal option Kind is nullopt, and these two checks are left to the run, where the
    // settings' signal is known.
    if (Tone.IndependentChannels && Kind && !IsNoise(*Kind))
        return "--independent-channels: only with --noise";
    // A seed goes with a non-noise signal only when --dither is given, because dither draws from
    // the seed too.
    if (Tone.Seed && Kind && !IsNoise(*Kind) && !Tone.Dither)
        return "--seed: only with --noise or --dither";
    // When both are given, --frequency is the one named in the message.
    if (Tone.Noise && (Tone.Frequency || Tone.PhaseDifference))
        return std::string(Tone.Frequency ? "--frequency" : "--phase-difference") + ": not with --noise";
    if (Tone.TwoTone && (Tone.Frequency || Tone.PhaseDifference))
        return std::string(Tone.Frequency ? "--frequency" : "--phase-difference") + ": not with --two-tone";
    return std::nullopt;
}

// A sweep's length is --duration; its law and inverse filter go with it, the inverse with --render only.
std::optional<std::string> CheckSweep(const TOptions& Options)
{
    const TToneOptions& Tone = Options.Tone;
    // Without --sweep, its companions are refused; --inverse gets the same words in both branches.
    if (!Tone.SweepFrom) {
        if (Tone.SweepLaw)
            return "--sweep-law: only with --sweep F1:F2";
        if (!Options.InverseFile.empty())
            return "--inverse: only with --render and --sweep F1:F2";
        return std::nullopt;
    }
    // --duration is the sweep's length, so a sweep cannot play until stopped.
    if (!Tone.Duration)
        return "--sweep needs --duration SECONDS, the sweep's length";
    if (Tone.Frequency)
        return "--frequency: not together with --sweep";
    if (!Options.InverseFile.empty() && Options.Command != TCommand::Render)
        return "--inverse: only with --render and --sweep F1:F2";
    return std::nullopt;
}

// Tone options belong to --play and --render; the list takes none of them.
std::optional<std::string> CheckCombination(const TOptions& Options, const std::vector<std::string_view>& Args,
                                            const std::vector<std::string_view>& Given)
{
    // The checks run in a fixed order and the first problem found is the one reported; help and
    // version never get here.
    const TToneOptions& Tone = Options.Tone;
    if (Options.Command == TCommand::None)
        return "no command; give --play, --render FILE, --list-devices, --help or --version";
    if (Tone.Level && (Tone.Level0 || Tone.Level1))
        return "--level: not together with --level0 or --level1";
    if (Options.Command == TCommand::Render && !Tone.Duration)
        return "--render needs --duration SECONDS, a number above 0";
    // This counts raw arguments, so any second argument after --list-devices is refused, whatever
    // it is.
    if (Options.Command == TCommand::ListDevices && Args.size() > 1)
        return "--list-devices takes no other option";
    if (const auto Problem = CheckSweep(Options))
        return Problem;
    return CheckSignal(Tone, Given);
}

// Keeps Value within [Min, Max]; a note for the user when it moved.
void ClampInto(std::optional<double>& Value, double Min, double Max, std::string_view Option,
               std::vector<std::string>& Notes)
{
    // An absent value, or one already in range, is left alone and gives no note.
    if (!Value || (*Value >= Min && *Value <= Max))
        return;
    // With a range of 0.000001 to 100000, a frequency of 200000 becomes 100000, and the note reads
    // "--frequency 200000 is outside 1e-06 to 100000; using 100000".
    const double Kept = std::clamp(*Value, Min, Max);
    char Text[128];
    std::snprintf(Text, sizeof Text, "--%.*s %.15g is outside %.15g to %.15g; using %.15g",
                  static_cast<int>(Option.size()), Option.data(), *Value, Min, Max, Kept);
    Notes.emplace_back(Text);
    Value = Kept;
}

}  // namespace

// Tells whether Arg, or "-h", names an option of this table, with or without "=value"; "--" alone
// and unknown names give false.
bool IsOwnOption(std::string_view Arg)
{
    Arg = LongForm(Arg);
    return Arg.size() > 2 && Arg.substr(0, 2) == "--" && FindSpec(NameOf(Arg));
}

// Every argument is parsed first, so an unknown, repeated or badly valued option is refused even
// beside --help.
std::variant<TOptions, TUsageError> ParseOptions(const std::vector<std::string_view>& Args)
{
    TOptions Options;
    std::vector<std::string_view> Given;  // option names, each once
    for (size_t At = 0; At < Args.size();)
        if (auto Problem = ParseOne(Args, At, Options, Given))
            return TUsageError{*Problem};
    // --help and --version skip the combination checks, so "--help --frequency 5" still shows the
    // usage.
    if (Options.Command == TCommand::Help || Options.Command == TCommand::Version)
        return Options;
    if (auto Problem = CheckCombination(Options, Args, Given))
        return TUsageError{*Problem};
    return Options;
}

// Runs after parsing, so out-of-range numbers come back clamped, each with a note, and not as
// usage errors. --duration and --seed are not clamped.
std::vector<std::string> ClampToneOptions(TToneOptions& Tone)
{
    std::vector<std::string> Notes;
    const auto Limit = [](long double Bound) { return static_cast<double>(Bound); };
    ClampInto(Tone.Frequency, Limit(FrequencyRange.Min), Limit(FrequencyRange.Max), "frequency", Notes);
    // Both ends of a sweep are reported as --sweep, since they come from one option.
    ClampInto(Tone.SweepFrom, Limit(FrequencyRange.Min), Limit(FrequencyRange.Max), "sweep", Notes);
    ClampInto(Tone.SweepTo, Limit(FrequencyRange.Min), Limit(FrequencyRange.Max), "sweep", Notes);
    // Each signal is offered up to the level at which it could reach full scale (noise below 0 dB). Without a
    // signal option the settings' signal plays, whose highest level is applied when it is known.
    const std::optional<TSignalKind> Kind = GivenSignalKind(Tone);
    // With no signal option the general LevelRange maximum is used here; the settings' signal's
    // lower maximum is applied once that signal is loaded.
    const double LevelMax = Kind ? DescriptorOf(*Kind).LevelMax : Limit(LevelRange.Max);
    ClampInto(Tone.Level, Limit(LevelRange.Min), LevelMax, "level", Notes);
    ClampInto(Tone.Level0, Limit(LevelRange.Min), LevelMax, "level0", Notes);
    ClampInto(Tone.Level1, Limit(LevelRange.Min), LevelMax, "level1", Notes);
    ClampInto(Tone.PhaseDifference, -PhaseLimit, PhaseLimit, "phase-difference", Notes);
    // The option is in milliseconds, so the range bounds are multiplied by 1000 to match it before
    // the compare.
    ClampInto(Tone.Latency, Limit(LatencyRange.Min * 1000), Limit(LatencyRange.Max * 1000), "latency", Notes);
    return Notes;
}

// Checks against the chosen mode the options that parsing could not judge. The two tones are
// tested through a signal built from them alone, with the other fields left at their defaults.
std::optional<std::string> CheckSignalMode(const TToneOptions& Tone, const TPCMFormat& Mode)
{
    if (Tone.TwoTone) {
        TSignal Tones;
        Tones.Kind = TSignalKind::TwoTone;
        Tones.TwoTone = *Tone.TwoTone;
        if (auto Problem = SignalRefusal(Tones, Mode))
            return Problem;
    }
    // Dither given on the command line is refused when the mode's width takes none; dither kept by
    // the settings is dropped elsewhere instead.
    if (Tone.Dither && !DithersWidth(Mode.Bits))
        return "--dither: not in 32-bit modes, whose step lies below any converter's noise";
    return std::nullopt;
}

namespace {

enum class TOptionGroup { Tone, Sweep, NoiseAndTwoTones };

// Any name not listed here, commands included, falls into the tone group; OptionLines leaves the
// commands out by their Command field.
TOptionGroup GroupOf(std::string_view Name)
{
    if (Name == "sweep" || Name == "sweep-law" || Name == "inverse")
        return TOptionGroup::Sweep;
    if (Name == "noise" || Name == "two-tone" || Name == "seed" || Name == "independent-channels")
        return TOptionGroup::NoiseAndTwoTones;
    return TOptionGroup::Tone;
}

// One line per option of the group, commands left out.
std::string OptionLines(TOptionGroup Group)
{
    std::string Text;
    for (const TOptionSpec& Spec : OptionSpecs()) {
        if (Spec.Command != TCommand::None || GroupOf(Spec.Name) != Group)
            continue;
        // A flag gets no trailing space: "  --dither".
        std::string Head =
            "  --" + std::string(Spec.Name) + (Spec.ValueName.empty() ? "" : " ") + std::string(Spec.ValueName);
        // Pads the head to 31 characters so the Accepts texts line up in one column. A longer head
        // gets a single space instead, so the two never touch.
        Head.resize(std::max<size_t>(Head.size() + 1, 31), ' ');
        Text += Head + std::string(Spec.Accepts) + "\n";
    }
    return Text;
}

}  // namespace

// The checks run in a fixed order: sweep, two tones, noise, then frequency. --frequency names the
// tone only when no other signal option was given. A --noise colour that matches no descriptor
// falls through to the later checks.
std::optional<TSignalKind> GivenSignalKind(const TToneOptions& Tone)
{
    if (Tone.SweepFrom)
        return TSignalKind::Sweep;
    if (Tone.TwoTone)
        return TSignalKind::TwoTone;
    if (Tone.Noise)
        for (const TSignalDescriptor& Descriptor : SignalDescriptors())
            if (Descriptor.Noise && Descriptor.Colour == *Tone.Noise)
                return Descriptor.Kind;
    if (Tone.Frequency)
        return TSignalKind::Tone;
    return std::nullopt;
}

// One mode formatted with the same '.' separator argument that ParseModeEntry reads with.
std::string ModeEntry(const TPCMFormat& Mode) { return PCMFormatsToStr({Mode}, '.'); }

std::string UsageText()
{
    // The option lines come from the option table, so a row added there shows up in --help within
    // the group that GroupOf gives its name.
    std::string Text =
        "Usage: varnel [QT OPTIONS]              the window; it takes only Qt's own options, such as -style NAME\n"
        "       varnel --list-devices            one line per device: its name, a tab, the mode it plays\n"
        "       varnel --play [TONE OPTIONS]     plays until --duration ends or SIGINT/SIGTERM, then glides out\n"
        "       varnel --render FILE --duration SECONDS [TONE OPTIONS]\n"
        "                                        writes the signal to a WAV file (- for standard output)\n"
        "       varnel --play|--render FILE --sweep F1:F2 --duration SECONDS [SWEEP OPTIONS] [TONE OPTIONS]\n"
        "                                        plays or writes a sweep instead\n"
        "       varnel --play|--render FILE --noise COLOUR|--two-tone PAIR [NOISE OPTIONS] [TONE OPTIONS]\n"
        "                                        plays or writes noise or two tones instead\n"
        "       Without --sweep, --noise, --two-tone or --frequency, the signal the window played last plays, with\n"
        "       its settings, dither and seed; --duration is then a sweep's length.\n"
        "       varnel --help | -h | --version\n"
        "\n"
        "Tone options; each one left out takes the value of the settings file that the window reads:\n";
    Text += OptionLines(TOptionGroup::Tone);
    Text += "\n"
            "Sweep options, for --play and --render; --duration gives the length:\n";
    Text += OptionLines(TOptionGroup::Sweep);
    Text += "\n"
            "Noise and two-tone options, for --play and --render:\n";
    Text += OptionLines(TOptionGroup::NoiseAndTwoTones);
    Text +=
        "\n"
        "A sweep plays once from phase 0 and ends without a click: a raised-cosine fade over the last cycle of its\n"
        "end frequency or 10 ms, the longer (and over the first cycle of its start frequency or 10 ms on a channel\n"
        "with a phase difference).\n"
        "The log sweep is synchronized (Novak et al., JAES 2015): f1*L is a whole number, so its length is\n"
        "L*ln(f2/f1), close to --duration and said on standard error. --play ends when the sweep has played.\n"
        "--render writes it from its first frame in whole buffers, silence after its end. --inverse (with\n"
        "--render) writes the sweep time-reversed, shaped by 4*|df/dt|/rate^2 (6 dB/octave for the log law),\n"
        "an upward sweep's law continued an octave below f1 and faded in: convolved with one channel of the\n"
        "rendered sweep, it gives the band-limited impulse at the sweep's last frame, and for the log sweep\n"
        "each harmonic k's impulse L*ln(k) before it. A frequency at or above half the mode's rate, or a\n"
        "sweep shorter than one buffer, is refused.\n"
        "\n"
        "A level of L dB is a peak of 2^(L/6) of full scale, close to a meter's 20*log10: -12 dB is -12.04 dBFS.\n"
        "Noise at L dB has the RMS of the tone at L dB; white noise is offered up to -2 dB and pink up to -16 dB,\n"
        "above which their peaks could reach full scale. Pink noise falls 3.01 dB per octave from below 25 Hz\n"
        "to the top of the band. Two tones share the level's peak in their ratio,\n"
        "so their sum never passes it; both lie below half the mode's rate. Noise and dither take a new seed\n"
        "each run, said on standard error, unless --seed is given or the settings' signal plays with the seed\n"
        "the window kept: the same seed gives the same samples.\n"
        "--play and --render of noise or two tones glide in and out as the tone does.\n"
        "\n"
        "Values outside their range are clamped, with a note on standard error. --mode defaults to the first\n"
        "mode of the settings' list that the device plays. In a mono mode both levels take their combined\n"
        "level and the phase difference is 0, as Power does. --duration is needed by --render and by --sweep;\n"
        "--play without it plays until stopped. The file holds whole buffers of --latency: the first glides in\n"
        "from silence, the last glides out.\n"
        "Exit status: 0 done, 1 failed, 2 bad usage.\n";
    return Text;
}
