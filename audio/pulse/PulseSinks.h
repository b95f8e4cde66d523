// The sound server's outputs as it lists them: which one is its default, and each sink's names and format.
#pragma once

#include <pulse/sample.h>

#include <optional>
#include <string>
#include <vector>

struct TPulseSink {
    std::string Name;         // stable across restarts: what a settings file keeps
    std::string Description;  // what the desktop's sound settings show
    std::string Format;       // the format it runs at, in words (PulseSpecText)
    pa_sample_spec Spec;      // and as the server gives it
};

struct TPulseOutputs {
    std::string ServerName;   // "pulseaudio", or "PulseAudio (on PipeWire 0.3.65)" from PipeWire's pulse server
    std::string DefaultSink;  // the sink's name; empty when the server has none
    std::vector<TPulseSink> Sinks;
};

// Asks the server at Server (empty: libpulse's own choice) within ServerPatience; nullopt when none answers.
std::optional<TPulseOutputs> ReadOutputs(const std::string& Server);
