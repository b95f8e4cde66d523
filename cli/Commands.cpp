// The commands without a window: list the devices, play the tone, render it to a WAV file.
#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AudioBackends.h"
#include "HeardFrequency.h"
#include "ModeLabel.h"
#include "ModeList.h"
#include "NumText.h"
#include "Options.h"
#include "ProfileFile.h"
#include "SettingsLocation.h"
#include "StopSignal.h"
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

// What the window would start with, then the command line's values over it.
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

// As Power does for a mono output: no phase difference, both levels at their combined level. A frequency the mode
// cannot carry plays at its alias, as the user may want; a note names the frequency heard.
void SetMode(TVarnel& Engine, const TPCMFormat& Mode)
{
    Engine.SetMode(Mode);
    if (const std::string Note = AliasNote(Engine.Frequency(), Mode); !Note.empty())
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

int ListDevices()
{
    const TAudioBackends Audio;
    if (!Audio.Problem().empty())
        return Complain(Audio.Problem(), ExitUsage);
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, {});
    std::string Text;
    const uint32_t Count = DeviceCount();
    for (uint32_t Index = 0; Index < Count; ++Index) {
        Engine.SelectDevice(static_cast<int32_t>(Index));
        TPCMFormat Found;
        const bool Plays = FindDeviceFormat(Index, Setup.Formats, Found);
        Text += Engine.DeviceName() + "\t" + (Plays ? ModeLabel(Found, '.') : "Unknown mode.") + "\n";
    }
    return PrintOut(Text);
}

int Play(const TToneOptions& Tone)
{
    const TAudioBackends Audio;
    if (!Audio.Problem().empty())
        return Complain(Audio.Problem(), ExitUsage);
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, Tone);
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
    const TStopSignal Stop;
    // A device lost while playing (unplugged, its stream ended by the sound server) ends the wait at once.
    Engine.SetOutputLostReport([&Stop] { Stop.Raise(); });
    Engine.SetActive(true);
    if (!Engine.Active())
        return Complain("'" + Device.Name + "' did not start playing", ExitFailed);
    Stop.Wait(Tone.Duration);
    Engine.SetActive(false);  // glides out
    if (Engine.OutputLost())
        return Complain("'" + Device.Name + "' was lost while playing", ExitFailed);
    return ExitDone;
}

// The mode the window would play: the first of the list that the device plays, else the list's first entry.
std::optional<TPCMFormat> RenderMode(TVarnel& Engine, const TToneOptions& Tone, const TSavedSetup& Setup,
                                     std::string& Problem)
{
    if (Tone.Mode && !Tone.Device)
        return Tone.Mode;
    const TAudioBackends Audio;
    if (!Audio.Problem().empty()) {
        Problem = Audio.Problem();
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

int WriteWav(const TVarnel& Engine, const TRenderPlan& Plan, const std::string& Path)
{
    std::signal(SIGPIPE, SIG_IGN);  // a reader that went away is a failed write, reported as such
    std::signal(SIGXFSZ, SIG_IGN);  // as is a file-size limit
    const TStopSignal Stop;
    TOutputFile Out(Path);
    const char Pad = 0;
    // The header goes out in one write with the first audio: a reader that tells the format of a pipe from its first
    // read (sox) would otherwise see the header alone and give up.
    std::vector<char> Head = WavHeader(Engine.Mode(), static_cast<uint32_t>(Plan.DataBytes()));
    const auto Sink = [&Out, &Head](const char* Data, size_t Bytes) {
        if (Head.empty())
            return Out.Write(Data, Bytes);
        Head.insert(Head.end(), Data, Data + Bytes);
        const bool Written = Out.Write(Head.data(), Head.size());
        Head = {};
        return Written;
    };
    const unsigned Threads = std::max(1u, std::thread::hardware_concurrency());
    if (Out.Open() && RenderTone(Engine.Tone(), Plan, Threads, Sink, Stop.Flag())
        && Out.Write(&Pad, WavPadBytes(Plan.DataBytes())) && Out.Commit())
        return ExitDone;
    if (Stop.Flag().load()) {
        Out.Discard();
        return Complain("interrupted; '" + Path + "' was not written", ExitFailed);
    }
    if (Out.PipeClosed())
        return ExitFailed;  // quietly, as other tools end when the reader has taken what it wanted
    return Complain(Out.Error(), ExitFailed);
}

int Render(const TOptions& Options)
{
    const TToneOptions& Tone = Options.Tone;
    TVarnel Engine;
    const TSavedSetup Setup = ApplySettings(Engine, Tone);
    std::string Problem;
    const std::optional<TPCMFormat> Mode = RenderMode(Engine, Tone, Setup, Problem);
    if (!Mode)
        return Complain(Problem, ExitUsage);
    SetMode(Engine, *Mode);
    if (*Tone.Duration > LongestWav(*Mode))
        return Complain("--duration: a WAV file of " + ModeEntry(*Mode) + " holds at most "
                            + std::to_string(static_cast<long>(LongestWav(*Mode))) + " seconds",
                        ExitUsage);
    return WriteWav(Engine, PlanRender(Engine.Tone(), Engine.Latency(), *Tone.Duration), Options.RenderFile);
}

int Run(TOptions& Options)
{
    for (const std::string& Note : ClampToneOptions(Options.Tone))
        Complain(Note, ExitDone);
    switch (Options.Command) {
    case TCommand::Help: return PrintOut(UsageText());
    case TCommand::Version: return PrintOut("varnel " VARNEL_VERSION "\n");
    case TCommand::ListDevices: return ListDevices();
    case TCommand::Play: return Play(Options.Tone);
    case TCommand::Render: return Render(Options);
    case TCommand::None: break;
    }
    return ExitUsage;
}

}  // namespace

int RunCommandLine(int Argc, const char* const* Argv)
{
    const std::vector<std::string_view> Args(Argv + 1, Argv + Argc);
    auto Parsed = ParseOptions(Args);
    if (const auto* Error = std::get_if<TUsageError>(&Parsed))
        return Complain(Error->Message, ExitUsage);
    return Run(std::get<TOptions>(Parsed));
}
