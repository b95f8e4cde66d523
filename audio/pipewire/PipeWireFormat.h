// Wave formats as the graph takes them, a sink's format in words, and whether the graph plays a format unchanged.
#pragma once

#include <spa/param/audio/raw.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FormatText.h"
#include "WaveOutDriverBase.h"

// The format a sink runs at, as its node offers it first.
struct TSinkFormat {
    spa_audio_format Sample = SPA_AUDIO_FORMAT_F32P;
    uint32_t Rate = 0;       // 0: the sink names none, it runs at the graph's
    bool FixedRate = false;  // the sink takes this rate only
    uint32_t Channels = 2;
};

// The graph's clock: the rate it runs at, and those it may switch to for a stream that asks (node.rate).
struct TGraphClock {
    uint32_t Rate = 48000;
    std::vector<uint32_t> AllowedRates;
};

// The graph's raw format for a checked PCM format: mono or stereo, integer samples; nullopt otherwise.
std::optional<spa_audio_info_raw> RawFormatOf(const TPcmSpec& Spec);

// "32-bit float, 48 kHz, stereo": the format a sink runs at.
std::string SinkFormatText(const TSinkFormat& Format);
// "16-bit, 48 kHz, stereo": what a stream sends.
std::string PcmText(const TPcmSpec& Spec);

// The rate the graph runs at while a stream that asks for Rate (node.rate) plays: Rate where the graph may switch
// to it, its own otherwise.
uint32_t GraphRateFor(const TGraphClock& Clock, uint32_t Rate);
// Whether a stream of Spec reaches the sink sample for sample: no resampling (the graph runs at its rate, the sink
// takes it), the channels the sink has, and a sample width that both the graph's mixing (32-bit float) and the sink's
// format carry exactly.
bool PlaysUnchanged(const TSinkFormat& Sink, const TGraphClock& Clock, const TPcmSpec& Spec);
