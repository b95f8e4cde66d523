// The start choice: the command line, the window or a refusal, with a copy of the rules Qt reads its own
// arguments by.
#include "StartChoice.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <variant>

#include "Options.h"

namespace {

constexpr int ExitBadUsage = 2;
constexpr int ExitNoDisplay = 1;  // a failure: the usage was right, the place lacks what it needs

std::string Quoted(std::string_view Text) { return "'" + std::string(Text) + "'"; }

// The toolkit's own options (Qt 6: the application, the widgets, the X11 platform), which only the window takes, as
// Qt 6.4 takes them: "--name" as "-name" too, "=" only where it says so.
enum class TToolkitValue { None, Next, NextOrEquals };

struct TToolkitOption {
    std::string_view Name;  // without the leading "-"
    TToolkitValue Value;
};

constexpr TToolkitOption ToolkitOptions[] = {
    {"platform", TToolkitValue::Next},
    {"platformpluginpath", TToolkitValue::Next},
    {"platformtheme", TToolkitValue::Next},
    {"plugin", TToolkitValue::Next},
    {"qwindowgeometry", TToolkitValue::Next},
    {"qwindowtitle", TToolkitValue::Next},
    {"qwindowicon", TToolkitValue::Next},
    {"session", TToolkitValue::Next},
    {"reverse", TToolkitValue::None},
    {"widgetcount", TToolkitValue::None},
    {"testability", TToolkitValue::None},
    {"qdevel", TToolkitValue::None},
    {"qdebug", TToolkitValue::None},
    {"style", TToolkitValue::NextOrEquals},
    {"stylesheet", TToolkitValue::NextOrEquals},
    {"qmljsdebugger", TToolkitValue::NextOrEquals},
    // X11's
    {"display", TToolkitValue::Next},
    {"name", TToolkitValue::Next},
    {"geometry", TToolkitValue::Next},
    {"title", TToolkitValue::Next},
    {"icon", TToolkitValue::Next},
    {"visual", TToolkitValue::Next},
    {"nograb", TToolkitValue::None},
    {"dograb", TToolkitValue::None},
};

// The toolkit's options that decide where the window goes; empty when not given.
struct TToolkitArgs {
    std::string_view Platform;
    std::string_view Display;
};

const TToolkitOption* FindToolkitOption(std::string_view Name)
{
    for (const TToolkitOption& Option : ToolkitOptions)
        if (Option.Name == Name)
            return &Option;
    return nullptr;
}

// "-style=x", "--style x" and "-style x" give "style".
std::string_view ToolkitName(std::string_view Arg)
{
    Arg.remove_prefix(Arg.substr(0, 2) == "--" ? 2 : 1);
    return Arg.substr(0, Arg.find('='));
}

// The toolkit's option at At with its value; At moves past what it used.
std::optional<std::string> ReadToolkitOne(const std::vector<std::string_view>& Args, size_t& At,
                                          std::vector<std::string_view>& Given, TToolkitArgs& Found)
{
    const std::string_view Arg = Args[At++];
    if (Arg.size() < 2 || Arg.front() != '-')
        return "unexpected argument " + Quoted(Arg) + "; see --help";
    const std::string_view Name = ToolkitName(Arg);
    const TToolkitOption* Option = FindToolkitOption(Name);
    const bool Equals = Arg.find('=') != std::string_view::npos;
    if (!Option || (Equals && Option->Value != TToolkitValue::NextOrEquals))
        return "unknown option " + Quoted(Arg) + "; see --help";
    if (std::find(Given.begin(), Given.end(), Name) != Given.end())
        return "-" + std::string(Name) + " is given more than once; see --help";
    Given.push_back(Name);
    std::string_view Value;
    if (Option->Value != TToolkitValue::None && !Equals) {
        if (At == Args.size())
            return "-" + std::string(Name) + ": a value is missing; see --help";
        Value = Args[At++];
    }
    if (Name == "platform")
        Found.Platform = Value;
    if (Name == "display")
        Found.Display = Value;
    return std::nullopt;
}

std::variant<TToolkitArgs, std::string> ReadToolkitArgs(const std::vector<std::string_view>& Args)
{
    TToolkitArgs Found;
    std::vector<std::string_view> Given;
    for (size_t At = 0; At < Args.size();)
        if (auto Problem = ReadToolkitOne(Args, At, Given, Found))
            return *Problem;
    return Found;
}

// Whether one platform plugin finds its display: X11 in DISPLAY or -display, Wayland in WAYLAND_DISPLAY; the
// others (offscreen, vnc, linuxfb, ...) need none. Options after ':' belong to the plugin.
bool PlatformHasDisplay(std::string_view Platform, const TToolkitArgs& Toolkit, const TDisplayEnvironment& Environment)
{
    const std::string_view Plugin = Platform.substr(0, Platform.find(':'));
    const bool X11 = !Environment.Display.empty() || !Toolkit.Display.empty();
    const bool Wayland = !Environment.WaylandDisplay.empty();
    if (Plugin.empty())  // the toolkit's own choice, X11 or Wayland as the session has it
        return X11 || Wayland;
    if (Plugin == "xcb")
        return X11;
    return Plugin.substr(0, 7) == "wayland" ? Wayland : true;
}

// -platform over QT_QPA_PLATFORM, whose list ("wayland;xcb") is tried in order until one starts.
bool HasDisplay(const TToolkitArgs& Toolkit, const TDisplayEnvironment& Environment)
{
    std::string_view Platforms = Toolkit.Platform.empty() ? Environment.Platform : Toolkit.Platform;
    for (;;) {
        const size_t Semicolon = Platforms.find(';');
        if (PlatformHasDisplay(Platforms.substr(0, Semicolon), Toolkit, Environment))
            return true;
        if (Semicolon == std::string_view::npos)
            return false;
        Platforms.remove_prefix(Semicolon + 1);
    }
}

}  // namespace

TDisplayEnvironment ProcessDisplayEnvironment()
{
    const auto Variable = [](const char* Name) {
        const char* Value = std::getenv(Name);
        return std::string(Value ? Value : "");
    };
    return {Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("QT_QPA_PLATFORM")};
}

TStartChoice ChooseStart(const std::vector<std::string_view>& Args, const TDisplayEnvironment& Environment)
{
    if (std::any_of(Args.begin(), Args.end(), IsOwnOption))
        return {TStartKind::CommandLine, 0, ""};
    const auto Toolkit = ReadToolkitArgs(Args);
    if (const auto* Problem = std::get_if<std::string>(&Toolkit))
        return {TStartKind::Refused, ExitBadUsage, *Problem};
    if (!HasDisplay(std::get<TToolkitArgs>(Toolkit), Environment))
        return {TStartKind::Refused, ExitNoDisplay,
                "no display for the window; set DISPLAY or WAYLAND_DISPLAY, or give a command (see --help)"};
    return {};
}
