// Why a signal's settings cannot play in a mode, in the command line's words, for the command line and the window.
#pragma once

#include <optional>
#include <string>

#include "FmtPCM.h"
#include "Signal.h"

// A frequency of the signal (a sweep's end, one of two tones) at or above half the mode's rate, which the mode would
// fold back: "--sweep: 30000 Hz is at or above 24000 Hz, half the rate of 16/48". None when the signal can play.
std::optional<std::string> SignalRefusal(const TSignal& Signal, const TPCMFormat& Mode);
