// The command line's options: GNU-style long options read into a command and the tone options it takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FmtPCM.h"
#include "Noise.h"
#include "Signal.h"
#include "TwoTone.h"

enum class TCommand { None, ListDevices, Play, Render, Help, Version };

// What the command line gives; each value unset falls back to the settings file.
struct TToneOptions {
    std::optional<std::string> Device;
    std::optional<double> Frequency;        // Hz; a note name is turned into its frequency
    std::optional<double> Level;            // dB, both channels
    std::optional<double> Level0;           // dB, channel 0 (left)
    std::optional<double> Level1;           // dB, channel 1 (right)
    std::optional<double> PhaseDifference;  // degrees, right ahead of left
    std::optional<TPCMFormat> Mode;
    std::optional<double> Latency;    // ms, one buffer
    std::optional<double> Duration;   // s; a sweep's length
    std::optional<double> SweepFrom;  // Hz; set together with SweepTo by --sweep F1:F2
    std::optional<double> SweepTo;    // Hz
    std::optional<TSweepLaw> SweepLaw;
    // Noise or two tones instead of the tone; one signal at most.
    std::optional<TNoiseColour> Noise;
    std::optional<TTwoTone> TwoTone;
    std::optional<uint64_t> Seed;      // of the noise and the dither; a new one each run when not given
    bool Dither = false;               // TPDF, before rounding; not at 32 bits
    bool IndependentChannels = false;  // the noise of each channel its own
};

struct TOptions {
    TCommand Command = TCommand::None;
    std::string RenderFile;   // "-" is standard output
    std::string InverseFile;  // the sweep's inverse filter; empty for none
    TToneOptions Tone;
};

// One line that names the option and what it accepts, without the program's name.
struct TUsageError {
    std::string Message;
};

// Args without the program's name. "--name VALUE" and "--name=VALUE"; "-h" is "--help"; each option at most once.
std::variant<TOptions, TUsageError> ParseOptions(const std::vector<std::string_view>& Args);

// Pulls the values into the ranges the window's controls keep to; one line per value that moved, saying so.
std::vector<std::string> ClampToneOptions(TToneOptions& Tone);

// The signal the options name: --sweep, --noise or --two-tone, or the tone when --frequency is given; none when they
// name none, and the signal the settings keep plays.
std::optional<TSignalKind> GivenSignalKind(const TToneOptions& Tone);

// Why the signal options cannot play in Mode (two tones at or above its Nyquist frequency, dither at 32 bits), in
// one line; none when they can.
std::optional<std::string> CheckSignalMode(const TToneOptions& Tone, const TPCMFormat& Mode);

// Whether Arg is one of the options above (or "-h"), with or without a value after "=".
bool IsOwnOption(std::string_view Arg);

// The mode in the mode-list syntax, as the settings file writes it: "24/96", "16/44.1 m".
std::string ModeEntry(const TPCMFormat& Mode);

std::string UsageText();
