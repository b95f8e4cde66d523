// PCM modes: wave format descriptors and the device mode search.
#include "FmtPCM.h"

#include <cstring>

// Zeroes the whole descriptor, then picks the extensible tag only above two channels or 16 bits.
// For 16-bit stereo at 44100 Hz, BlockAlign is 4 and nAvgBytesPerSec is 176400 under the plain PCM
// tag. The extension fields are filled either way; cbSize stays 0 for a plain tag.
void MakeWaveFormat(WAVEFORMATEXTENSIBLE& Format, const TPCMFormat& Mode, uint32_t ChannelMask)
{
    const bool Extensible = Mode.Channels > 2 || Mode.Bits > 16;
    const auto BlockAlign = static_cast<uint16_t>(Mode.Channels * Mode.Bits / 8);
    std::memset(&Format, 0, sizeof(Format));
    Format.Format.wFormatTag = Extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    Format.Format.nChannels = static_cast<uint16_t>(Mode.Channels);
    Format.Format.nSamplesPerSec = static_cast<uint32_t>(Mode.Rate);
    Format.Format.nAvgBytesPerSec = static_cast<uint32_t>(Mode.Rate) * BlockAlign;
    Format.Format.nBlockAlign = BlockAlign;
    Format.Format.wBitsPerSample = static_cast<uint16_t>(Mode.Bits);
    Format.Format.cbSize = Extensible ? 22 : 0;
    Format.Samples.wValidBitsPerSample = static_cast<uint16_t>(Mode.Bits);
    Format.dwChannelMask = ChannelMask;
    Format.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
}

// Non-positive fields give -1 before the unsigned casts, so callers must test for a negative bit.
int FormatCapsBit(const TPCMFormat& Mode)
{
    if (Mode.Rate <= 0 || Mode.Bits <= 0 || Mode.Channels <= 0)
        return -1;
    return StandardFormatBit(static_cast<uint32_t>(Mode.Rate), static_cast<uint32_t>(Mode.Bits),
                             static_cast<uint32_t>(Mode.Channels));
}

// WAVE_FORMAT_DIRECT makes a mode the device reaches only through conversion count as unsupported.
bool IsFormatSupported(uint32_t DeviceID, const TPCMFormat& Mode)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Mode, 0);
    return waveOutOpen(nullptr, DeviceID, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY | WAVE_FORMAT_DIRECT)
           == MMSYSERR_NOERROR;
}

// Formats is taken as an order of preference, in two passes. The first pass takes the first mode
// the caps mask lists or a direct query accepts. Only when that finds none, and the caps report
// WAVECAPS_CONVERTS, does a second pass allow converted modes.
bool FindDeviceFormat(uint32_t DeviceID, const TPCMFormats& Formats, TPCMFormat& Found, bool* Converted)
{
    WAVEOUTCAPSA Caps{};
    const bool Known = waveOutGetDevCapsA(DeviceID, &Caps) == MMSYSERR_NOERROR;
    const uint32_t Mask = Known ? Caps.dwFormats : 0;
    // Cleared up front, so every return except the converted match leaves it false.
    if (Converted)
        *Converted = false;
    for (const TPCMFormat& Mode : Formats) {
        const int Bit = FormatCapsBit(Mode);
        const bool Listed = Bit >= 0 && (Mask >> Bit & 1u) != 0;
        if (Listed || IsFormatSupported(DeviceID, Mode)) {
            Found = Mode;
            return true;
        }
    }
    if (!Known || !(Caps.dwSupport & WAVECAPS_CONVERTS))
        return false;
    for (const TPCMFormat& Mode : Formats) {
        WAVEFORMATEXTENSIBLE Format;
        MakeWaveFormat(Format, Mode, 0);
        if (waveOutOpen(nullptr, DeviceID, &Format.Format, nullptr, nullptr, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR) {
            Found = Mode;
            if (Converted)
                *Converted = true;
            return true;
        }
    }
    return false;
}
