// The words for a mode: bits, kHz in at most the digits it needs, mono or stereo.
#include "ModeLabel.h"

#include "NumText.h"

std::string ModeLabel(const TPCMFormat& Mode, char DecimalSeparator)
{
    constexpr double KHzPerHz = 0.001;
    return std::to_string(static_cast<uint32_t>(Mode.Bits)) + "-bit, "
           + FormatGeneral(Mode.Rate * KHzPerHz, DecimalSeparator) + " kHz, "
           + (Mode.Channels == 1 ? "mono" : "stereo");
}
