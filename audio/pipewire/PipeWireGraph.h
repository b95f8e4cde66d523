// The graph's outputs as the server lists them: which one is its default, each sink's names and format, and the
// rate the graph runs at.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PipeWireFormat.h"

struct TGraphSink {
    std::string Name;         // node.name: stable across restarts, what a settings file keeps
    std::string Description;  // what the desktop's sound settings show
    TSinkFormat Format;
};

struct TGraph {
    std::string DefaultSink;  // its node name; empty when the graph has none
    std::vector<TGraphSink> Sinks;
    TGraphClock Clock;
};

// Asks the server at Remote (empty: libpipewire's own choice) within GraphPatience; nullopt when none answers.
std::optional<TGraph> ReadGraph(const std::string& Remote);
