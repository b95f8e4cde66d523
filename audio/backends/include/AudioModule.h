// The audio module's one entry point: the back ends, and with them the libraries of ALSA, libpulse and libpipewire,
// loaded by the program only when a command lists or opens a device.
#pragma once

#include <cstddef>

#include "AudioBackends.h"

inline constexpr const char* AudioModuleFile = "varnel-audio.so";
inline constexpr const char* AudioEntryName = "VarnelMakeBackends";

// MakeBackends(Setting) on the heap, for the caller to delete: the module and the program share the C++ runtime.
// Null when it failed, with why in Problem (a C string of at most ProblemSize bytes).
extern "C" TBackendSet* VarnelMakeBackends(const char* Setting, char* Problem, std::size_t ProblemSize);
using TAudioEntry = TBackendSet*(const char* Setting, char* Problem, std::size_t ProblemSize);
