// The commands without a window: list the devices, play the tone or a sweep, render it to a WAV file.
#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "AudioBackends.h"
#include "Dither.h"
#include "HeardFrequency.h"
#include "ModeLabel.h"
#include "ModeList.h"
#include "NumText.h"
#include "Options.h"
#include "ProfileFile.h"
#include "SettingsLocation.h"
#include "SignalKinds.h"
#include "SignalRefusal.h"
#include "SignalSettings.h"
#include "StopSignal.h"
#include "SweepRender.h"
#include "ToneRender.h"
#include "ToneSettings.h"
#include "VarnelWave.h"
#include "WavFile.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

constexpr double SecondsPerMs = 0.001;

int Complain(const std::string& Message, int Status)
{
    std::fprintf(stderr, "varnel: %s\n", Message.c_str());
    return Status;
}

// Text written to standard output; a failed write (a full disk, a closed pipe) is a failure of the command.
int PrintOut(const std::string& Text)
{
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0)
        return Complain("cannot write to standard output", ExitFailed);
    return ExitDone;
}

// The settings file the window reads; only read here, so its folder is never made.
std::string SettingsPath()
{
    std::error_code Error;
    const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe", Error);
    return SettingsFilePath(Executable.string(), ProcessSettingsEnvironment());
}

// The whole names of the devices, in the window's order.
std::vector<std::string> DeviceNames(TVarnel& Engine)
{
    std::vector<std::string> Names;
    const uint32_t Count = DeviceCount();
    for (uint32_t Index = 0; Index < Count; ++Index) {
        Engine.SelectDevice(static_cast<int32_t>(Index));
        Names.push_back(Engine.DeviceName());
    }
    return Names;
}

// The device of that name in the window's list: the last of equal names, as the window chooses.
std::optional<uint32_t> FindDeviceByName(TVarnel& Engine, const std::string& Name)
{
    const std::vector<std::string> Names = DeviceNames(Engine);
    const auto Found = std::find(Names.rbegin(), Names.rend(), Name);
    if (Found == Names.rend())
        return std::nullopt;
    return static_cast<uint32_t>(Names.rend() - Found) - 1;
}

// A seed from the system's entropy: a new noise each run.
uint64_t NewSeed()
{
    std::random_device Entropy;
    return (uint64_t{Entropy()} << 32) | Entropy();
}

// "Pink noise" as "pink noise", inside a sentence.
std::string Lowered(std::string_view Label)
{
    std::string Text(Label);
    if (!Text.empty())
        Text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Text[0])));
    return Text;
}

// The signal an option names, with the option's values over what the settings keep for it.
TSignal GivenSignal(TSignal Signal, TSignalKind Kind, const TToneOptions& Tone)
{
    Signal.Kind = Kind;
    if (Tone.SweepFrom)
        Signal.Sweep = {*Tone.SweepFrom, *Tone.SweepTo, *Tone.Duration, Tone.SweepLaw.value_or(TSweepLaw::Log)};
    if (Tone.TwoTone)
        Signal.TwoTone = *Tone.TwoTone;
    Signal.IndependentChannels = Tone.IndependentChannels;
    Signal.Dither = Tone.Dither;
    Signal.Seed = Tone.Seed.value_or(0);
    return Signal;
}

// What the window played last, its settings, dither and seed, with the options given over them; --duration is
// a sweep's length, as with --sweep.
TSignal SavedSignal(TSignal Signal, std::optional<uint64_t> SavedSeed, const TToneOptions& Tone)
{
    if (Signal.Kind == TSignalKind::Sweep && Tone.Duration)
        Signal.Sweep.Seconds = *Tone.Duration;
    Signal.IndependentChannels = Signal.IndependentChannels || Tone.IndependentChannels;
    Signal.Dither = Signal.Dither || Tone.Dither;
    Signal.Seed = Tone.Seed ? *Tone.Seed : SavedSeed.value_or(0);
    return Signal;
}

bool TakesSeed(const TSignal& Signal) { return IsNoise(Signal.Kind) || Signal.Dither; }

// The options that need a signal the settings' one may not be, refused in the words used when one is given.
std::optional<std::string> CheckSavedSignal(const TSignal& Signal, const TToneOptions& Tone)
{
    const TSignalDescriptor& Descriptor = DescriptorOf(Signal.Kind);
    if (Tone.PhaseDifference && !Descriptor.UsesPhaseDifference)
        return "--phase-difference: not with the settings' signal, " + Lowered(Descriptor.Label)
               + "; give --frequency for the tone";
    if (Tone.IndependentChannels && !Descriptor.Noise)
        return "--independent-channels: only with --noise";
    if (Tone.Seed && !TakesSeed(Signal))
        return "--seed: only with --noise or --dither";
    return std::nullopt;
}

// The signal to play: the one an option names (--frequency names the tone), else the one the settings keep. A seed
// that is neither given nor kept is drawn and said, so the run can be repeated.
std::variant<TSignal, std::string> ChooseSignal(const TProfileFile& Ini, const TSignal& Default,
                                                const TToneOptions& Tone)
{
    const TSignal Saved = LoadSignalSettings(Ini, Default);
    const std::optional<TSignalKind> Given = GivenSignalKind(Tone);
    const std::optional<uint64_t> Seed = SavedSeed(Ini);
    TSignal Signal = Given ? GivenSignal(Saved, *Given, Tone) : SavedSignal(Saved, Seed, Tone);
    if (!Given)
        if (const auto Problem = CheckSavedSignal(Signal, Tone))
            return *Problem;
    if (TakesSeed(Signal) && !Tone.Seed && (Given || !Seed)) {
        Signal.Seed = NewSeed();
        const std::string Text = std::to_string(Signal.Seed);
        Complain("seed " + Text + "; --seed " + Text + " gives the same samples again", ExitDone);
    }
    return Signal;
}

// What the window would start with, then the command line's values over it; the signal comes after (ApplySignal).
TSavedSetup ApplySettings(TVarnel& Engine, const TToneOptions& Tone)
{
    const TProfileFile Ini(SettingsPath());
    LoadToneSettings(Ini, LinkedLevels(Ini), Engine);
    TSavedSetup Setup = LoadSetupSettings(Ini, Engine);
    if (Tone.Frequency)
        Engine.SetFrequency(*Tone.Frequency);
    if (Tone.Level)
        Engine.SetLevel(*Tone.Level);
    if (Tone.Level0)
        Engine.SetLevel0(*Tone.Level0);
    if (Tone.Level1)
        Engine.SetLevel1(*Tone.Level1);
    if (Tone.PhaseDifference)
        Engine.SetPhaseDif(static_cast<double>(*Tone.PhaseDifference * std::numbers::pi_v<long double> / 180));
    if (Tone.Latency)
        Engine.SetLatency(*Tone.Latency * SecondsPerMs);
    return Setup;
}

// The signal ChooseSignal gives into the engine; a refusal when the options do not go with the settings' signal.
std::optional<int> ApplySignal(TVarnel& Engine, const TToneOptions& Tone)
{
    const auto Signal = ChooseSignal(TProfileFile(SettingsPath()), Engine.Signal(), Tone);
    if (const auto* Problem = std::get_if<std::string>(&Signal))
        return Complain(*Problem, ExitUsage);
    Engine.SetSignal(std::get<TSignal>(Signal));
    return std::nullopt;
}

bool Sweeps(const TVarnel& Engine) { return Engine.Signal().Kind == TSignalKind::Sweep; }

std::string Decimal(double Value)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.6g", Value);
    return Text;
}

// A sweep shorter than one buffer, which the ring could not place.
std::optional<std::string> SweepProblem(const TVarnel& Engine)
{
    const TSweep Sweep = Engine.Signal().Sweep;
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Engine.Mode(), 0);
    const uint32_t BufferFrames = BufferBytes(Engine.Latency(), Format.Format) / Format.Format.nBlockAlign;
    if (SweepFrames(Sweep, Engine.Mode().Rate) < BufferFrames)
        return "--duration: the sweep would play " + Decimal(SweepLength(Sweep)) + " s, shorter than one buffer of "
               + Decimal(Engine.Latency() * 1000) + " ms";
    return std::nullopt;
}

// The log sweep plays the synchronized length nearest to the one asked; the user hears which. A downward sweep's
// L is negative: the count of cycles is said as a count.
void SayLength(const TVarnel& Engine)
{
    const TSweep Sweep = Engine.Signal().Sweep;
    const long double Rate = SyncLogRate(Sweep);
    if (Rate == 0)
        return;
    const double Cycles = static_cast<double>(std::nearbyint(Sweep.From * Rate));
    Complain("--sweep: the log sweep plays " + Decimal(SweepLength(Sweep)) + " s, " + (Cycles < 0 ? "|f1*L|" : "f1*L")
                 + " = " + Decimal(std::abs(Cycles)) + " whole cycles of " + Decimal(Sweep.From) + " Hz",
             ExitDone);
}

// A sweep must fit the mode it plays in; then its length is said.
std::optional<int> RefuseSweep(const TVarnel& Engine)
{
    if (!Sweeps(Engine))
        return std::nullopt;
    if (const auto Problem = SweepProblem(Engine))
        return Complain(*Problem, ExitUsage);
    SayLength(Engine);
    return std::nullopt;
}

// A signal whose frequencies the mode cannot carry, or --dither at 32 bits, is refused; dither the settings keep is
// left out at 32 bits, as the window leaves it. A level (from the settings) above the signal's highest plays at the
// highest, which is said.
std::optional<int> RefuseSignal(TVarnel& Engine, const TToneOptions& Tone)
{
    TSignal Signal = Engine.Signal();
    if (const auto Problem = SignalRefusal(Signal, Engine.Mode()))
        return Complain(*Problem, ExitUsage);
    if (const auto Problem = CheckSignalMode(Tone, Engine.Mode()))
        return Complain(*Problem, ExitUsage);
    if (Signal.Dither && !DithersWidth(Engine.Mode().Bits)) {
        Signal.Dither = false;
        Engine.SetSignal(Signal);
    }
    const TSignalDescriptor& Descriptor = DescriptorOf(Signal.Kind);
    const double Highest = Descriptor.LevelMax;
    for (const auto& [Level, Set, Name] :
         {std::tuple{Engine.Level0(), &TVarnel::SetLevel0, "left"}, {Engine.Level1(), &TVarnel::SetLevel1, "right"}})
        if (Level > Highest) {
            Complain("the " + std::string(Name) + " level " + Decimal(Level) + " dB lies above the highest of "
                         + Lowered(Descriptor.Label) + ", " + Decimal(Highest) + " dB; using " + Decimal(Highest)
                         + " dB",
                     ExitDone);
            (Engine.*Set)(Highest);
        }
    return std::nullopt;
}

// As Power does for a mono output: no phase difference, both levels at their combined level. A tone the mode cannot
// carry plays at its alias, as the user may want; a note names the frequency heard. The other signals are refused
// above half the rate instead.
void SetMode(TVarnel& Engine, const TPCMFormat& Mode)
{
    Engine.SetMode(Mode);
    const bool Tone = Engine.Signal().Kind == TSignalKind::Tone;
    if (const std::string Note = Tone ? AliasNote(Engine.Frequency(), Mode) : ""; !Note.empty())
        Complain(Note, ExitDone);
    if (!LinksChannels(Mode))
        return;
    Engine.SetPhaseDif(0);
    Engine.SetLevel(Engine.CombinedLevel());
}

struct TDeviceChoice {
    std::optional<uint32_t> Index;  // none: --device named no device
    std::string Name;
};

// --device when given, else the saved device as the window selects it (the first device when it is not there).
TDeviceChoice ChooseDevice(TVarnel& Engine, const TToneOptions& Tone, const std::string& SavedName)
{
    if (Tone.Device)
        return {FindDeviceByName(Engine, *Tone.Device), *Tone.Device};
    const auto Index = static_cast<uint32_t>(WantedDeviceIndex(DeviceNames(Engine), SavedName));
    Engine.SelectDevice(static_cast<int32_t>(Index));
    return {Index, Engine.DeviceName()};
}

std::string NoDeviceNamed(const std::string& Name)
{
    return "--device: no device is named '" + Name + "'; --list-devices shows them";
}

// The mode the window would show for the device; a device that could start a sound server is not asked, since
// listing must not start one: --device names it, and then it is asked.
std::string ListedMode(uint32_t Index, const TPCMFormats& Formats)
{
    WAVEOUTCAPSA Caps{};
    if (waveOutGetDevCapsA(Index, &Caps) == MMSYSERR_NOERROR && (Caps.dwSupport & WAVECAPS_UNASKED))
        return "Not asked: opening it may start a sound server.";
    TPCMFormat Found;
    bool Converted = false;
    if (!FindDeviceFormat(Index, Formats, Found, &Converted))
        return "Unknown mode.";
    return ModeLabel(Found, '.') + (Converted ? ", converted" : "");
}

int ListDevices(TBackendSetMaker Backends)
{
    const TAudioBackends Audio(Backends);
    if (!Audio.Problem().empty())
        return Complain(Audio.Problem(), Audio.ProblemStatus());
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, {});
    std::string Text;
    const uint32_t Count = DeviceCount();
    for (uint32_t Index = 0; Index < Count; ++Index) {
        Engine.SelectDevice(static_cast<int32_t>(Index));
        Text += Engine.DeviceName() + "\t" + ListedMode(Index, Setup.Formats) + "\n";
    }
    return PrintOut(Text);
}

// The tone plays for Seconds; a sweep until the device has taken its last frame. A signal ends either at once.
void WaitWhilePlaying(const TVarnel& Engine, const TStopSignal& Stop, std::optional<double> Seconds)
{
    constexpr double Poll = 0.02;  // s: the end is heard within a buffer anyway
    if (!Sweeps(Engine)) {
        Stop.Wait(Seconds);
        return;
    }
    while (!Engine.SignalEnded() && !Engine.OutputLost())
        if (Stop.Wait(Poll))
            return;
}

int Play(const TToneOptions& Tone, TBackendSetMaker Backends)
{
    const TAudioBackends Audio(Backends);
    if (!Audio.Problem().empty())
        return Complain(Audio.Problem(), Audio.ProblemStatus());
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, Tone);
    if (const auto Refused = ApplySignal(Engine, Tone))
        return *Refused;
    if (DeviceCount() == 0)
        return Complain("no audio device", ExitFailed);
    const TDeviceChoice Device = ChooseDevice(Engine, Tone, Setup.DeviceName);
    if (!Device.Index)
        return Complain(NoDeviceNamed(Device.Name), ExitUsage);
    Engine.SelectDevice(static_cast<int32_t>(*Device.Index));
    const TPCMFormats Wanted = Tone.Mode ? TPCMFormats{*Tone.Mode} : Setup.Formats;
    TPCMFormat Mode;
    if (!FindDeviceFormat(*Device.Index, Wanted, Mode))
        return Complain("Unknown mode. '" + Device.Name + "' plays none of: " + PCMFormatsToStr(Wanted, '.'),
                        ExitFailed);
    SetMode(Engine, Mode);
    if (const auto Refused = RefuseSignal(Engine, Tone))
        return *Refused;
    if (const auto Refused = RefuseSweep(Engine))
        return *Refused;
    const TStopSignal Stop;
    // A device lost while playing (unplugged, its stream ended by the sound server) ends the wait at once.
    Engine.SetOutputLostReport([&Stop] { Stop.Raise(); });
    Engine.SetActive(true);
    if (!Engine.Active())
        return Complain("'" + Device.Name + "' did not start playing", ExitFailed);
    WaitWhilePlaying(Engine, Stop, Tone.Duration);
    Engine.SetActive(false);  // glides out
    if (Engine.OutputLost())
        return Complain("'" + Device.Name + "' was lost while playing", ExitFailed);
    return ExitDone;
}

// The mode the window would play: the first of the list that the device plays, else the list's first entry.
std::optional<TPCMFormat> RenderMode(TVarnel& Engine, const TToneOptions& Tone, const TSavedSetup& Setup,
                                     TBackendSetMaker Backends, std::string& Problem, int& ProblemStatus)
{
    if (Tone.Mode && !Tone.Device)
        return Tone.Mode;
    const TAudioBackends Audio(Backends);
    if (!Audio.Problem().empty()) {
        Problem = Audio.Problem();
        ProblemStatus = Audio.ProblemStatus();
        return std::nullopt;
    }
    const TDeviceChoice Device = ChooseDevice(Engine, Tone, Setup.DeviceName);
    if (Tone.Device && !Device.Index) {
        Problem = NoDeviceNamed(Device.Name);
        return std::nullopt;
    }
    TPCMFormat Mode;
    if (Tone.Mode || (DeviceCount() > 0 && FindDeviceFormat(*Device.Index, Setup.Formats, Mode)))
        return Tone.Mode ? *Tone.Mode : Mode;
    if (Setup.Formats.empty()) {
        Problem = "--mode: the settings hold no mode; give one, such as 24/96";
        return std::nullopt;
    }
    return Setup.Formats.front();
}

// The longest tone a WAV file of Mode holds, with room for the rounding up to whole buffers.
double LongestWav(const TPCMFormat& Mode)
{
    constexpr double Room = 0.99;
    return static_cast<double>(MaxWavDataBytes(Mode)) * Room / (double(Mode.Rate) * (Mode.Channels * Mode.Bits / 8));
}

// Writes the rendered bytes into the sink until done, refused or stopped; false unless done.
using TRenderInto = std::function<bool(const TByteSink& Sink, const std::atomic<bool>& Stop)>;

// A WAV file of Header, the audio that Render gives (DataBytes in all) and the pad byte of odd data.
int WriteWav(const std::vector<char>& Header, uint64_t DataBytes, const TRenderInto& Render, const std::string& Path)
{
    std::signal(SIGPIPE, SIG_IGN);  // a reader that went away is a failed write, reported as such
    std::signal(SIGXFSZ, SIG_IGN);  // as is a file-size limit
    const TStopSignal Stop;
    TOutputFile Out(Path);
    const char Pad = 0;
    // The header goes out in one write with the first audio: a reader that tells the format of a pipe from its first
    // read (sox) would otherwise see the header alone and give up.
    std::vector<char> Head = Header;
    const auto Sink = [&Out, &Head](const char* Data, size_t Bytes) {
        if (Head.empty())
            return Out.Write(Data, Bytes);
        Head.insert(Head.end(), Data, Data + Bytes);
        const bool Written = Out.Write(Head.data(), Head.size());
        Head = {};
        return Written;
    };
    if (Out.Open() && Render(Sink, Stop.Flag()) && (Head.empty() || Out.Write(Head.data(), Head.size()))
        && Out.Write(&Pad, WavPadBytes(DataBytes)) && Out.Commit())
        return ExitDone;
    if (Stop.Flag().load()) {
        Out.Discard();
        return Complain("interrupted; '" + Path + "' was not written", ExitFailed);
    }
    if (Out.PipeClosed())
        return ExitFailed;  // quietly, as other tools end when the reader has taken what it wanted
    return Complain(Out.Error(), ExitFailed);
}

// The sweep's inverse filter as a 32-bit float mono WAV at the sweep's rate.
int WriteInverse(const TSignalSetup& Setup, const std::string& Path)
{
    const std::vector<float> Filter = InverseFilter(Setup.Signal.Sweep, Setup.Tone.Mode.Rate);
    const uint64_t Bytes = Filter.size() * sizeof(float);
    const auto Frames = static_cast<uint32_t>(Filter.size());
    return WriteWav(
        FloatWavHeader(Setup.Tone.Mode.Rate, Frames), Bytes,
        [&](const TByteSink& Sink, const std::atomic<bool>&) {
            std::vector<char> Little(Bytes);
            for (size_t I = 0; I < Filter.size(); ++I) {
                uint32_t Bits;
                std::memcpy(&Bits, &Filter[I], sizeof Bits);
                for (size_t B = 0; B < sizeof Bits; ++B)
                    Little[I * sizeof Bits + B] = static_cast<char>(Bits >> (8 * B));
            }
            return Sink(Little.data(), Little.size());
        },
        Path);
}

unsigned RenderThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

// The tone, noise or two tones for Seconds.
int WriteSignal(const TVarnel& Engine, double Seconds, const std::string& Path)
{
    const TSignalSetup Setup = Engine.Setup();
    const TRenderPlan Plan = PlanRender(Setup.Tone, Engine.Latency(), Seconds);
    return WriteWav(
        WavHeader(Engine.Mode(), static_cast<uint32_t>(Plan.DataBytes())), Plan.DataBytes(),
        [&](const TByteSink& Sink, const std::atomic<bool>& Stop) {
            return RenderBlocks(Setup, Plan, RenderThreads(), Sink, Stop);
        },
        Path);
}

// The sweep, then its inverse filter when asked for.
int WriteSweep(const TVarnel& Engine, const TOptions& Options)
{
    const TSignalSetup Signal = Engine.Setup();
    const TRenderPlan Plan = PlanSweepRender(Signal, Engine.Latency());
    const int Status = WriteWav(
        WavHeader(Engine.Mode(), static_cast<uint32_t>(Plan.DataBytes())), Plan.DataBytes(),
        [&](const TByteSink& Sink, const std::atomic<bool>& Stop) {
            return RenderSweep(Signal, Plan, RenderThreads(), Sink, Stop);
        },
        Options.RenderFile);
    if (Status != ExitDone || Options.InverseFile.empty())
        return Status;
    return WriteInverse(Signal, Options.InverseFile);
}

int Render(const TOptions& Options, TBackendSetMaker Backends)
{
    const TToneOptions& Tone = Options.Tone;
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, Tone);
    if (const auto Refused = ApplySignal(Engine, Tone))
        return *Refused;
    std::string Problem;
    int ProblemStatus = ExitUsage;
    const std::optional<TPCMFormat> Mode = RenderMode(Engine, Tone, Setup, Backends, Problem, ProblemStatus);
    if (!Mode)
        return Complain(Problem, ProblemStatus);
    SetMode(Engine, *Mode);
    const double Seconds = Sweeps(Engine) ? SweepLength(Engine.Signal().Sweep) : *Tone.Duration;
    if (Seconds > LongestWav(*Mode))
        return Complain("--duration: a WAV file of " + ModeEntry(*Mode) + " holds at most "
                            + std::to_string(static_cast<long>(LongestWav(*Mode))) + " seconds",
                        ExitUsage);
    if (const auto Refused = RefuseSignal(Engine, Tone))
        return *Refused;
    if (const auto Refused = RefuseSweep(Engine))
        return *Refused;
    return Sweeps(Engine) ? WriteSweep(Engine, Options) : WriteSignal(Engine, *Tone.Duration, Options.RenderFile);
}

int Run(TOptions& Options, TBackendSetMaker Backends)
{
    for (const std::string& Note : ClampToneOptions(Options.Tone))
        Complain(Note, ExitDone);
    switch (Options.Command) {
    case TCommand::Help: return PrintOut(UsageText());
    case TCommand::Version: return PrintOut("varnel " VARNEL_VERSION "\n");
    case TCommand::ListDevices: return ListDevices(Backends);
    case TCommand::Play: return Play(Options.Tone, Backends);
    case TCommand::Render: return Render(Options, Backends);
    case TCommand::None: break;
    }
    return ExitUsage;
}

}  // namespace

int RunCommandLine(int Argc, const char* const* Argv, TBackendSetMaker Backends)
{
    const std::vector<std::string_view> Args(Argv + 1, Argv + Argc);
    auto Parsed = ParseOptions(Args);
    if (const auto* Error = std::get_if<TUsageError>(&Parsed))
        return Complain(Error->Message, ExitUsage);
    return Run(std::get<TOptions>(Parsed), Backends);
}
