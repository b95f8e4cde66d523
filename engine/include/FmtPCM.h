// PCM modes: a mode, the wave format descriptor of a mode, and the search for a mode a device plays.
#pragma once

#include <cstdint>
#include <vector>

#include "WaveOut.h"

struct TPCMFormat {
    int32_t Bits = 0;      // 8, 16, 24 or 32
    int32_t Rate = 0;      // frames per second, Hz
    int32_t Channels = 0;  // 1 mono, 2 stereo

    friend bool operator==(const TPCMFormat&, const TPCMFormat&) = default;
};

// Most preferred first; may be empty or hold a mode twice.
using TPCMFormats = std::vector<TPCMFormat>;

void MakeWaveFormat(WAVEFORMATEXTENSIBLE& Format, const TPCMFormat& Mode, uint32_t ChannelMask);

// Bit index 0..19 of the capabilities' standard-format mask, or -1 for a mode that has none.
int FormatCapsBit(const TPCMFormat& Mode);

// Asks the device whether it plays the mode without conversion; opens nothing.
bool IsFormatSupported(uint32_t DeviceID, const TPCMFormat& Mode);

// First mode of the list the device plays; Found is left alone when there is none.
bool FindDeviceFormat(uint32_t DeviceID, const TPCMFormats& Formats, TPCMFormat& Found);
