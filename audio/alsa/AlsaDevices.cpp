// ALSA's playback PCMs as wave-out devices: hint enumeration, capabilities and the mapping of wave formats.
#include "AlsaDevices.h"

#include <algorithm>

namespace {

// Conversions that a plug PCM would otherwise insert unasked.
constexpr int NoConversions = SND_PCM_NO_AUTO_FORMAT | SND_PCM_NO_AUTO_CHANNELS | SND_PCM_NO_AUTO_RESAMPLE;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The sample format of each size the driver base accepts.
snd_pcm_format_t SampleFormatOf(unsigned Bits)
{
    switch (Bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
    }
}

uint32_t StandardFormats(snd_pcm_t* Pcm)
{
    uint32_t Mask = 0;
    for (const uint32_t Rate : StandardRates)
        for (const unsigned Bits : {8u, 16u})
            for (const unsigned Channels : {1u, 2u})
                if (Accepts(Pcm, {SampleFormatOf(Bits), Channels, Rate, Channels * Bits / 8}))
                    Mask |= 1u << StandardFormatBit(Rate, Bits, Channels);
    return Mask;
}

// Mono or stereo, the channel counts the program plays; 0 when the PCM tells none.
uint16_t PlayableChannels(snd_pcm_t* Pcm)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    unsigned Most = 0;
    if (snd_pcm_hw_params_any(Pcm, Params) < 0 || snd_pcm_hw_params_get_channels_max(Params, &Most) < 0)
        return 0;
    return static_cast<uint16_t>(std::min(Most, 2u));
}

std::optional<std::string> HintValue(void* Hint, const char* Id)
{
    std::unique_ptr<char, decltype(&free)> Value(snd_device_name_get_hint(Hint, Id), free);
    return Value ? std::optional<std::string>(Value.get()) : std::nullopt;
}

// A plugin that hands the audio to another program (PulseAudio's, PipeWire's, JACK's): that program converts.
bool ConvertsBySelf(snd_pcm_t* Pcm) { return snd_pcm_type(Pcm) == SND_PCM_TYPE_IOPLUG; }

// The PCM's plugin type as the configuration defines it, read without opening it; empty when none is defined.
std::string ConfiguredType(const std::string& PcmName)
{
    snd_config_t* Top = nullptr;
    if (snd_config_update_ref(&Top) < 0)
        return "";
    std::string Type;
    snd_config_t* Pcm = nullptr;
    if (snd_config_search_definition(Top, "pcm", PcmName.c_str(), &Pcm) >= 0) {
        snd_config_t* Field = nullptr;
        const char* Id = nullptr;
        if (snd_config_search(Pcm, "type", &Field) >= 0 && snd_config_get_string(Field, &Id) >= 0)
            Type = Id;
        snd_config_delete(Pcm);
    }
    snd_config_unref(Top);
    return Type;
}

// "default" is what the desktop plays through (PipeWire, PulseAudio or the card); "null" plays into nothing.
int DesktopRank(const std::string& PcmName)
{
    if (PcmName == "default")
        return 0;
    return PcmName == "null" ? 2 : 1;
}

}  // namespace

// Once for the process: the handler is alsa-lib's global, and setting it races with a thread inside alsa-lib.
void SilenceAlsa()
{
    static const bool Silenced = (snd_lib_error_set_handler(IgnoreAlsaError), true);
    (void)Silenced;
}

int OpenPlayback(const std::string& PcmName, TPcm& Pcm)
{
    SilenceAlsa();
    snd_pcm_t* Opened = nullptr;
    const int Error = snd_pcm_open(&Opened, PcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK | NoConversions);
    Pcm.reset(Error == 0 ? Opened : nullptr);
    return Error;
}

TSampleSpec SampleSpecOf(const TPcmSpec& Spec)
{
    return {SampleFormatOf(Spec.Bits), Spec.Channels, Spec.Rate, Spec.FrameBytes};
}

bool RestrictTo(snd_pcm_t* Pcm, snd_pcm_hw_params_t* Params, const TSampleSpec& Spec)
{
    return snd_pcm_hw_params_set_rate_resample(Pcm, Params, 0) == 0
           && snd_pcm_hw_params_set_access(Pcm, Params, SND_PCM_ACCESS_RW_INTERLEAVED) == 0
           && snd_pcm_hw_params_set_format(Pcm, Params, Spec.Format) == 0
           && snd_pcm_hw_params_set_channels(Pcm, Params, Spec.Channels) == 0
           && snd_pcm_hw_params_set_rate(Pcm, Params, Spec.Rate, 0) == 0;
}

bool Accepts(snd_pcm_t* Pcm, const TSampleSpec& Spec)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    return snd_pcm_hw_params_any(Pcm, Params) >= 0 && RestrictTo(Pcm, Params, Spec);
}

std::vector<TWaveOutDevice> PlaybackHints()
{
    SilenceAlsa();
    void** Hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &Hints) < 0)
        return {};
    std::vector<TWaveOutDevice> Devices;
    for (void** Hint = Hints; *Hint; ++Hint) {
        const auto Name = HintValue(*Hint, "NAME");
        const auto Direction = HintValue(*Hint, "IOID");
        if (Name && (!Direction || *Direction == "Output"))
            Devices.push_back({*Name, HintValue(*Hint, "DESC").value_or("")});
    }
    snd_device_name_free_hint(Hints);
    return InDesktopOrder(std::move(Devices));
}

// JACK's plugin starts jackd when none runs (and libjack says so on standard error), the pulse plugin lets libpulse
// spawn PulseAudio: asking such a PCM for its formats would start a server the user never chose. The system's
// "default" is chosen by the user, whatever its type.
bool StartsServer(const std::string& PcmName)
{
    if (PcmName == "default")
        return false;
    const std::string Type = ConfiguredType(PcmName);
    return Type == "jack" || Type == "pulse";
}

std::vector<TWaveOutDevice> InDesktopOrder(std::vector<TWaveOutDevice> Hints)
{
    std::stable_sort(Hints.begin(), Hints.end(), [](const TWaveOutDevice& A, const TWaveOutDevice& B) {
        return DesktopRank(A.Name) < DesktopRank(B.Name);
    });
    return Hints;
}

WAVEOUTCAPSA CapsOf(const std::string& PcmName, snd_pcm_t* Pcm)
{
    if (!Pcm)
        return MakeCaps(PcmName, 0, 0);
    return MakeCaps(PcmName, StandardFormats(Pcm), PlayableChannels(Pcm), ConvertsBySelf(Pcm) ? WAVECAPS_CONVERTS : 0);
}
