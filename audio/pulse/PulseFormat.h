// Wave formats as the sound server takes them, and a sink's format as a person reads it.
#pragma once

#include <pulse/sample.h>

#include <optional>
#include <string>

#include "WaveOutDriverBase.h"

// The server's sample format (pa_sample_spec) for a checked PCM format: mono or stereo at a rate the server takes;
// nullopt otherwise.
std::optional<pa_sample_spec> PulseSpecOf(const TPcmSpec& Spec);

// Whether the server plays Spec on an output of Output's format sample for sample: its rate and channels, and a
// sample width the output's format carries exactly (a float output carries 8 to 24 bits).
bool PlaysUnchanged(const pa_sample_spec& Output, const TPcmSpec& Spec);

// "16-bit, 48 kHz, stereo", "32-bit float, 44.1 kHz, 6 channels": the format a sink runs at.
std::string PulseSpecText(const pa_sample_spec& Spec);
