// The start choice: what the program does with its arguments, the command line, the window or a refusal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TStartKind { CommandLine, Window, Refused };

// What the program does with its arguments, decided before any window.
struct TStartChoice {
    TStartKind Kind = TStartKind::Window;
    int Status = 0;       // for a refusal: 2 bad usage, 1 no display
    std::string Message;  // for a refusal: one line, without the program's name
};

// The variables the toolkit reads to find a display; one that is not set is empty.
struct TDisplayEnvironment {
    std::string Display;         // DISPLAY, for X11
    std::string WaylandDisplay;  // WAYLAND_DISPLAY
    std::string Platform;        // QT_QPA_PLATFORM: "offscreen", "wayland;xcb", ...
};

TDisplayEnvironment ProcessDisplayEnvironment();

// The command line when any argument is one of its options (or "-h"); else the window, whose arguments may
// only be the toolkit's own ("-style windows", "-platform offscreen", each once) and which needs a display.
TStartChoice ChooseStart(const std::vector<std::string_view>& Args, const TDisplayEnvironment& Environment);
