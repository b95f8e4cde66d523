// The signal keys of the settings file: which signal plays, and each signal's own settings in a section of its own.
#pragma once

#include "Signal.h"

class TProfileFile;

// "signal" of [Settings] ("tone", "sweep"), then the [Sweep] keys "from" and "to" (Hz), "length" (s), "law" ("log",
// "linear") and "repeat" ("once", "repeat", "updown"). A key that is missing, or whose value is not one of its words
// or not a positive number, keeps Default's value: a file written before signals were kept plays the tone.
TSignal LoadSignalSettings(const TProfileFile& Ini, const TSignal& Default);

// The keys LoadSignalSettings reads, all of them.
void SaveSignalSettings(TProfileFile& Ini, const TSignal& Signal);
