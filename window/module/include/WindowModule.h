// The window module's one entry point: the program loads the module, and with it Qt, only to start the window.
#pragma once

inline constexpr const char* WindowModuleFile = "varnel-window.so";
inline constexpr const char* WindowEntryName = "VarnelWindowMain";

// Runs the window until it closes, with the program's arguments (Qt's own options among them); returns the exit
// status: 0 after a close, 1 when the toolkit cannot start, 2 when VARNEL_AUDIO names no back end.
extern "C" int VarnelWindowMain(int argc, char* argv[]);
using TWindowEntry = int(int argc, char* argv[]);
