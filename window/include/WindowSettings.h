// The window's settings file: its place, the art's seed, the Linked box, the tone, the signal with each signal's own
// levels, and the setup; read into the engine at start and written from it at close.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "FmtPCM.h"
#include "Signal.h"

class TProfileFile;
class TVarnel;

// A pair of levels, in dB: channel 0 (left) and channel 1 (right).
struct TLevelPair {
    double Left = 0;
    double Right = 0;
    friend bool operator==(const TLevelPair&, const TLevelPair&) = default;
};

// Each signal's own levels, so that choosing one signal never changes another's: after a while on pink noise, the
// tone comes back at its own levels. Kept in [Levels] as "<signal word>0" and "<signal word>1", for every signal
// but the one chosen at close, whose levels the tone's keys hold.
class TSignalLevels {
public:
    // The signal's levels: its own, else the fallback; either brought down to its highest level.
    TLevelPair Of(TSignalKind Kind) const;
    void Keep(TSignalKind Kind, TLevelPair Levels) { Kept[Kind] = Levels; }
    // What a signal without levels of its own takes: the levels of a file written before signals kept theirs.
    void SetFallback(TLevelPair Levels) { Fallback = Levels; }

    void Load(const TProfileFile& Ini);
    // Every signal's but Chosen's, which the tone's keys hold.
    void Save(TProfileFile& Ini, TSignalKind Chosen) const;

private:
    std::map<TSignalKind, TLevelPair> Kept;
    TLevelPair Fallback;
};

// A settings file missing or unreadable gives the engine's defaults; a failed write leaves the old file whole.
class TWindowSettings {
public:
    explicit TWindowSettings(std::string Path) : Path(std::move(Path)) {}

    // Reads the file into Engine (tone, signal, the chosen signal's levels, setup) and into the fields below.
    void Load(TVarnel& Engine, int32_t DefaultBkCode);
    // Writes the window's place and the fields below, and while Engine exists its tone, signal and setup.
    void Save(int32_t Left, int32_t Top, const TVarnel* Engine);

    std::optional<int32_t> X;  // the stored window position, placed once the frame is known
    std::optional<int32_t> Y;
    int32_t BkCode = 0;
    bool Linked = false;
    std::string DeviceName;  // the device the window selected last
    TPCMFormats Formats;
    TSignalLevels Levels;

private:
    std::string Path;
};
