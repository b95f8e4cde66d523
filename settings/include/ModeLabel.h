// The words for a mode, as the window's mode label and the command line's device list both show it.
#pragma once

#include <string>

#include "FmtPCM.h"

// "16-bit, 44.1 kHz, stereo"; the kHz number with DecimalSeparator.
std::string ModeLabel(const TPCMFormat& Mode, char DecimalSeparator);
