// The tone and setup keys of the settings file, each spelled once: read into an engine in the window's order, and
// saved from it; no toolkit needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FmtPCM.h"

class TProfileFile;
class TVarnel;

// Levels are saved linked ("level") exactly when the window's Linked box was checked.
bool LinkedLevels(const TProfileFile& Ini);

// "freq", then "level" when Linked or else "level0" and "level1", then "pha_d", each passed to the engine's setter
// with the engine's current value as the default.
void LoadToneSettings(const TProfileFile& Ini, bool Linked, TVarnel& Engine);

// "device" (DeviceName), "freq", then "level" when Linked (level0 and level1 removed) or else "level0" and "level1"
// ("level" removed), then "pha_d".
void SaveToneSettings(TProfileFile& Ini, bool Linked, const TVarnel& Engine, const std::string& DeviceName);

struct TSavedSetup {
    std::string DeviceName;  // the device the window selected last; empty when absent
    TPCMFormats Formats;     // the mode list, most preferred first
};

// "latency" and "pre-buffer" (milliseconds, to the engine), then "device" and "modes".
TSavedSetup LoadSetupSettings(const TProfileFile& Ini, TVarnel& Engine);

// "modes", then "latency" and "pre-buffer" in whole milliseconds.
void SaveSetupSettings(TProfileFile& Ini, const TPCMFormats& Formats, const TVarnel& Engine);

// The list index of the device named Wanted: the last of the devices of exactly that name; else the one device
// whose name, cut to 31 bytes as earlier versions stored it, is Wanted; else 0, the first (the system default).
int WantedDeviceIndex(const std::vector<std::string>& Names, const std::string& Wanted);
// The same without the fallback: none when no device answers to Wanted.
std::optional<int> FindWantedDevice(const std::vector<std::string>& Names, const std::string& Wanted);
