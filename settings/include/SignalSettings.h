// The signal keys of the settings file: which signal plays, and each signal's own settings in a section of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "Signal.h"

class TProfileFile;

// "signal" ("tone", "sweep", "white", "pink", "two-tone") and "dither" (1 or 0) of [Settings], then the [Sweep] keys
// "from" and "to" (Hz), "length" (s), "law" ("log", "linear") and "repeat" ("once", "repeat", "updown"), the [Noise]
// key "independent" (1 or 0) and the [TwoTone] keys "first" and "second" (Hz) and "ratio" (the first's amplitude to
// the second's). A key that is missing, or whose value is not one of its words, not 1 or 0, or not a positive number,
// keeps Default's value: a file written before signals were kept plays the tone. "seed" of [Settings] (a whole
// number) is the seed of the noise and dither that played last, so that the command line can repeat them.
// Every signal's own keys come from its descriptor (SignalKinds.h).
TSignal LoadSignalSettings(const TProfileFile& Ini, const TSignal& Default);

// The seed kept by the window; none when the file holds none, or not a whole number from 0 to 2^64 - 1.
std::optional<uint64_t> SavedSeed(const TProfileFile& Ini);

// "seed" of [Settings]: the seed of the noise and dither that played, written by the window that shows it.
void SaveSeed(TProfileFile& Ini, uint64_t Seed);

// The keys LoadSignalSettings reads, all of them but the seed (SaveSeed).
void SaveSignalSettings(TProfileFile& Ini, const TSignal& Signal);
