// How a device's description names a rate and a channel count, the same for every back end.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

// "48 kHz", "44.1 kHz".
inline std::string RateText(uint32_t Rate)
{
    std::ostringstream Text;
    Text << Rate / 1000.0 << " kHz";
    return Text.str();
}

// "mono", "stereo", "6 channels".
inline std::string ChannelsText(uint32_t Channels)
{
    if (Channels == 1)
        return "mono";
    if (Channels == 2)
        return "stereo";
    return std::to_string(Channels) + " channels";
}
