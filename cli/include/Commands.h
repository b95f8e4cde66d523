// The commands without a window: list the devices, play the tone, render it to a WAV file.
#pragma once

#include "AudioBackends.h"

// Runs the command the arguments name and returns the exit status: 0 done, 1 failed, 2 bad usage. A command that
// lists or opens devices makes its back ends with Backends.
int RunCommandLine(int Argc, const char* const* Argv, TBackendSetMaker Backends);
