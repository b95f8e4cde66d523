// The program's modules: what each start loads (traced by the dynamic loader itself), and the one line and
// status 1 when a module the start needs is missing, is no module, or is another module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Every trace file the dynamic loader wrote (one a process) into Folder, joined.
std::string LoaderTrace(const fs::path& Folder)
{
    // Appends each file in the folder in directory order, which has no fixed sequence, so callers
    // only search the result for names and never rely on where they appear.
    std::string Trace;
    for (const auto& Entry : fs::directory_iterator(Folder)) {
        std::ifstream In(Entry.path());
        Trace.append(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return Trace;
}

struct TLoadCase {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::vector<std::string> Loaded;     // libraries the start loads
    std::vector<std::string> NotLoaded;  // libraries it must start without
};

// Lets the test framework print a case as its name instead of its bytes.
void PrintTo(const TLoadCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<std::string> Qt{"varnel-window.so", "libQt6Core.so", "libQt6Widgets.so"};
const std::vector<std::string> Audio{"varnel-audio.so", "libasound.so", "libpulse.so", "libpipewire-0.3.so"};

std::vector<std::string> Both(std::vector<std::string> One, const std::vector<std::string>& Other)
{
    One.insert(One.end(), Other.begin(), Other.end());
    return One;
}

class ModuleLoads : public testing::TestWithParam<TLoadCase> {
protected:
    TTempDir Dir;
    TTempDir Trace;
    // Declared after Dir, so Dir exists before the program is placed in it; members are built in
    // declaration order.
    const fs::path Program = Dir.PlaceProgram(VARNEL_PROGRAM);
};

// The commands that need no device start with neither Qt nor a sound system; listing devices loads the back ends
// but no Qt.
TEST_P(ModuleLoads, OnlyWhatTheStartNeeds)
{
    std::vector<std::string> Args = GetParam().Args;
    // Each OUT in an argument becomes a file inside Dir, so a render writes only into the
    // temporary folder.
    for (std::string& Arg : Args)
        Arg = std::regex_replace(Arg, std::regex("OUT"), Dir.File("out.wav").string());
    // LD_DEBUG=files makes the glibc loader log each library it opens, and LD_DEBUG_OUTPUT sends
    // that log to files under Trace, one for each process, instead of standard error.
    const TChildResult Result = RunChild(Program.string(), Args,
                                         {{"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (Trace.Path() / "ld").string(),
                                           "ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG, "VARNEL_AUDIO=alsa"}});
    EXPECT_EQ(Result.Status, GetParam().Status) << Result.Err;
    const std::string Loaded = LoaderTrace(Trace.Path());
    // Any traced process loads libstdc++, so its absence means no trace was written, which would
    // otherwise let every NotLoaded check pass without proving anything.
    ASSERT_NE(Loaded.find("libstdc++.so"), std::string::npos) << "no trace of the loader: " << Loaded;
    for (const std::string& Library : GetParam().Loaded)
        EXPECT_NE(Loaded.find(Library), std::string::npos) << Library << " not loaded";
    for (const std::string& Library : GetParam().NotLoaded)
        EXPECT_EQ(Loaded.find(Library), std::string::npos) << Library << " loaded";
}

// Commands that need no device must load neither list, the refusal exits with status 2, and only
// listing devices loads the audio module and ALSA while still keeping off Qt.
INSTANTIATE_TEST_SUITE_P(
    Starts, ModuleLoads,
    testing::Values(
        TLoadCase{"Version", {"--version"}, 0, {}, Both(Qt, Audio)},
        TLoadCase{"Help", {"--help"}, 0, {}, Both(Qt, Audio)},
        TLoadCase{"Refusal", {"--frequency", "nine"}, 2, {}, Both(Qt, Audio)},
        TLoadCase{"RenderOfAMode", {"--render", "OUT", "--duration", "0.1", "--mode", "16/48"}, 0, {}, Both(Qt, Audio)},
        TLoadCase{"ListDevices", {"--list-devices"}, 0, {"varnel-audio.so", "libasound.so"}, Qt}),
    [](const testing::TestParamInfo<TLoadCase>& Info) { return std::string(Info.param.Name); });

struct TModuleFault {
    const char* Name;
    std::vector<std::string> Args;
    const char* Module;      // the module placed beside the program: its name there
    const char* PlacedFrom;  // what is placed under that name: "" none, "garbage" a text, else a module's file
    const char* Line;        // standard error, as a pattern
};

void PrintTo(const TModuleFault& Case, std::ostream* Out) { *Out << Case.Name; }

class ModuleFaults : public testing::TestWithParam<TModuleFault> {};

TEST_P(ModuleFaults, OneLineAndStatus1)
{
    const TTempDir Dir;
    // The program is placed alone under the name varnel, so each case starts with no module beside
    // it until one is placed below.
    const fs::path Program = Dir.Place(VARNEL_PROGRAM, "varnel");  // without its modules
    const std::string From = GetParam().PlacedFrom;
    // An empty PlacedFrom leaves the module missing, garbage writes a text file under its name,
    // and any other value places that module file from the built program's folder under the other
    // module's name.
    if (From == "garbage")
        std::ofstream(Dir.File(GetParam().Module)) << "not a shared object\n";
    else if (!From.empty())
        Dir.Place(fs::path(VARNEL_PROGRAM).parent_path() / From, GetParam().Module);
    // QT_QPA_PLATFORM=offscreen lets a window start run without a display.
    const TChildResult Result =
        RunChild(Program.string(), GetParam().Args,
                 {{"QT_QPA_PLATFORM=offscreen", "ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG, "VARNEL_AUDIO=alsa"}});
    EXPECT_EQ(Result.Status, 1);
    // regex_match covers the whole of standard error, so the message must be exactly one line
    // after the varnel: prefix.
    EXPECT_TRUE(std::regex_match(Result.Err, std::regex(std::string("varnel: ") + GetParam().Line + "\n")))
        << Result.Err;
    EXPECT_EQ(Result.Out, "");
}

// Empty arguments start the window; listing devices, playing, and rendering to standard output
// through the null device each need the audio module.
INSTANTIATE_TEST_SUITE_P(
    Starts, ModuleFaults,
    testing::Values(
        TModuleFault{"WindowMissing",
                     {},
                     "varnel-window.so",
                     "",
                     "the window cannot start: no module /.*/varnel/varnel-window\\.so"},
        TModuleFault{"WindowNotAModule",
                     {},
                     "varnel-window.so",
                     "garbage",
                     "the window cannot start: .*/varnel-window\\.so: .*"},
        TModuleFault{"WindowIsTheAudioModule",
                     {},
                     "varnel-window.so",
                     "varnel-audio.so",
                     "the window cannot start: .*/varnel-window\\.so has no entry point VarnelWindowMain"},
        TModuleFault{"AudioMissing",
                     {"--list-devices"},
                     "varnel-audio.so",
                     "",
                     "the audio back ends cannot start: no module /.*/varnel/varnel-audio\\.so"},
        TModuleFault{"AudioNotAModule",
                     {"--play", "--duration", "0.1"},
                     "varnel-audio.so",
                     "garbage",
                     "the audio back ends cannot start: .*/varnel-audio\\.so: .*"},
        TModuleFault{"AudioIsTheWindowModule",
                     {"--render", "-", "--device", "null", "--duration", "0.1"},
                     "varnel-audio.so",
                     "varnel-window.so",
                     "the audio back ends cannot start: .*/varnel-audio\\.so has no entry point VarnelMakeBackends"}),
    [](const testing::TestParamInfo<TModuleFault>& Info) { return std::string(Info.param.Name); });

}  // namespace
