// What a mode makes of a frequency it cannot carry: at or above half its rate a tone is heard at its alias.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "FmtPCM.h"

// The frequency heard from a sine of Frequency Hz sampled at Rate, when it is not Frequency itself: for Frequency at
// or above Rate / 2, folded back into 0 to Rate / 2 (30000 Hz at 44100 Hz is heard at 14100 Hz). None below.
std::optional<double> AliasFrequency(double Frequency, uint32_t Rate);

// "heard at 14100 Hz": the alias in at most the five significant digits the frequency slider sets.
std::string HeardAtText(double Alias, char DecimalSeparator);

// The command line's note for a tone that Mode plays at its alias, without the program's name: "30000 Hz is at or
// above half the rate of 16/44.1; heard at 14100 Hz". Empty when Mode carries the frequency as it is.
std::string AliasNote(double Frequency, const TPCMFormat& Mode);
