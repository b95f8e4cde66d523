// The start choice: when the command line starts, when the window, and when nothing starts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "StartChoice.h"

namespace {

// One row of the start table: the arguments after the program name, the display environment they
// meet, and the start and message that ChooseStart must give for them.
struct TStart {
    const char* Name;
    std::vector<std::string_view> Args;
    TDisplayEnvironment Environment;
    TStartKind Kind;
    std::string Message;  // for a refusal; its status is 2, or 1 for no display
};

class ProgramStart : public testing::TestWithParam<TStart> {};

// Kind, message and status come from one call, so a row that picks the right kind with the wrong
// wording or status still fails.
TEST_P(ProgramStart, CommandLineWindowOrRefusal)
{
    const TStartChoice Start = ChooseStart(GetParam().Args, GetParam().Environment);
    EXPECT_EQ(Start.Kind, GetParam().Kind);
    EXPECT_EQ(Start.Message, GetParam().Message);
    // The expected status follows from the row's message: 0 for a command line or window, 1 for a
    // refusal whose message begins "no display", and 2 for any other refusal. For example,
    // NoDisplay expects 1 and UnknownLongOption expects 2.
    const bool NoDisplay = GetParam().Message.rfind("no display", 0) == 0;
    EXPECT_EQ(Start.Status, Start.Kind != TStartKind::Refused ? 0 : NoDisplay ? 1 : 2);
}

// The three fields, as the rows use them, are an X11 display, a Wayland display and a platform
// name.
const TDisplayEnvironment X11{":0", "", ""};
const TDisplayEnvironment Wayland{"", "wayland-0", ""};
const TDisplayEnvironment Nothing{"", "", ""};
const TStartKind Line = TStartKind::CommandLine;
const TStartKind Window = TStartKind::Window;
const TStartKind Refused = TStartKind::Refused;
const std::string NoDisplay =
    "no display for the window; set DISPLAY or WAYLAND_DISPLAY, or give a command (see --help)";

// An own option such as --play or --help picks the command line even with no display, and after
// toolkit options too. Toolkit options alone pick the window, but only when a display or a usable
// platform is found. An argument such as -platform or -display counts over the environment.
const TStart Starts[] = {
    {"NoArgument", {}, X11, Window, ""},
    {"NoArgumentOnWayland", {}, Wayland, Window, ""},
    {"ToolkitStyle", {"-style", "windows"}, X11, Window, ""},
    {"ToolkitStyleWithEquals", {"-style=windows"}, X11, Window, ""},
    {"ToolkitDoubleDash", {"--style=windows"}, X11, Window, ""},
    {"ToolkitSeveral", {"-reverse", "-qwindowtitle", "Bench", "--platform", "xcb", "-display", ":1"}, X11, Window, ""},
    {"Play", {"--play"}, Nothing, Line, ""},
    {"RenderWithValue", {"--render=tone.wav", "--duration", "1"}, Nothing, Line, ""},
    {"ToneOptionFirst", {"--frequency", "440", "--play"}, Nothing, Line, ""},
    {"Help", {"--help"}, Nothing, Line, ""},
    {"ShortHelp", {"-h"}, Nothing, Line, ""},
    {"OwnOptionAfterTheToolkits", {"-style", "windows", "--play"}, Nothing, Line, ""},
    {"UnknownLongOption", {"--bogus"}, X11, Refused, "unknown option '--bogus'; see --help"},
    {"UnknownWithoutDisplay", {"--bogus"}, Nothing, Refused, "unknown option '--bogus'; see --help"},
    {"UnknownShortOption", {"-x"}, X11, Refused, "unknown option '-x'; see --help"},
    {"FileName", {"tone.wav"}, X11, Refused, "unexpected argument 'tone.wav'; see --help"},
    {"LoneDash", {"-"}, X11, Refused, "unexpected argument '-'; see --help"},
    {"ToolkitValueMissing", {"-platform"}, X11, Refused, "-platform: a value is missing; see --help"},
    {"EqualsWhereTheToolkitTakesNone", {"-platform=xcb"}, X11, Refused, "unknown option '-platform=xcb'; see --help"},
    {"ToolkitRepeated", {"-style", "a", "--style=b"}, X11, Refused, "-style is given more than once; see --help"},
    {"StrayValueAfterAFlag", {"-reverse", "yes"}, X11, Refused, "unexpected argument 'yes'; see --help"},
    {"NoDisplay", {}, Nothing, Refused, NoDisplay},
    {"NoDisplayWithToolkitOption", {"-style", "windows"}, Nothing, Refused, NoDisplay},
    {"X11PlatformWithoutX11", {}, {"", "wayland-0", "xcb"}, Refused, NoDisplay},
    {"WaylandPlatformWithoutWayland", {}, {":0", "", "wayland"}, Refused, NoDisplay},
    {"FallbackListFindsX11", {}, {":0", "", "wayland;xcb"}, Window, ""},
    {"OffscreenNeedsNone", {}, {"", "", "offscreen"}, Window, ""},
    {"PlatformOptionsAfterColon", {}, {"", "", "vnc:size=800x600"}, Window, ""},
    {"PlatformArgumentOverTheVariable", {"-platform", "offscreen"}, {"", "", "xcb"}, Window, ""},
    {"DisplayArgumentForX11", {"-display", ":0"}, Nothing, Window, ""},
};

// Each case is named by its row's Name, so names must be unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramStart, testing::ValuesIn(Starts),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
