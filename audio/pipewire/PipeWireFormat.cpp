// Wave formats mapped to the graph's raw audio formats, and what the graph does to them on the way to a sink.
#include "PipeWireFormat.h"

#include <algorithm>

namespace {

std::optional<spa_audio_format> SampleFormatOf(unsigned Bits)
{
    switch (Bits) {
    case 8: return SPA_AUDIO_FORMAT_U8;
    case 16: return SPA_AUDIO_FORMAT_S16_LE;
    case 24: return SPA_AUDIO_FORMAT_S24_LE;
    case 32: return SPA_AUDIO_FORMAT_S32_LE;
    default: return std::nullopt;
    }
}

// The graph converts every stream to 32-bit float to mix it: 24 bits of mantissa pass any integer sample up to that
// width exactly, on to a sink whose own format is as wide.
constexpr uint32_t MixedBits = 24;

// The widest integer sample the sink's format carries exactly; 0 for a format it does not say.
uint32_t ExactBitsOf(spa_audio_format Format)
{
    switch (Format) {
    case SPA_AUDIO_FORMAT_U8:
    case SPA_AUDIO_FORMAT_U8P:
    case SPA_AUDIO_FORMAT_S8:
    case SPA_AUDIO_FORMAT_S8P: return 8;
    case SPA_AUDIO_FORMAT_S16_LE:
    case SPA_AUDIO_FORMAT_S16_BE:
    case SPA_AUDIO_FORMAT_S16P: return 16;
    case SPA_AUDIO_FORMAT_S24_LE:
    case SPA_AUDIO_FORMAT_S24_BE:
    case SPA_AUDIO_FORMAT_S24P:
    case SPA_AUDIO_FORMAT_S24_32_LE:
    case SPA_AUDIO_FORMAT_S24_32_BE:
    case SPA_AUDIO_FORMAT_S24_32P:
    case SPA_AUDIO_FORMAT_F32_LE:
    case SPA_AUDIO_FORMAT_F32_BE:
    case SPA_AUDIO_FORMAT_F32P: return 24;
    case SPA_AUDIO_FORMAT_S32_LE:
    case SPA_AUDIO_FORMAT_S32_BE:
    case SPA_AUDIO_FORMAT_S32P:
    case SPA_AUDIO_FORMAT_F64_LE:
    case SPA_AUDIO_FORMAT_F64_BE:
    case SPA_AUDIO_FORMAT_F64P: return 32;
    default: return 0;
    }
}

std::string SampleText(spa_audio_format Format)
{
    switch (Format) {
    case SPA_AUDIO_FORMAT_F32_LE:
    case SPA_AUDIO_FORMAT_F32_BE:
    case SPA_AUDIO_FORMAT_F32P: return "32-bit float";
    case SPA_AUDIO_FORMAT_F64_LE:
    case SPA_AUDIO_FORMAT_F64_BE:
    case SPA_AUDIO_FORMAT_F64P: return "64-bit float";
    case SPA_AUDIO_FORMAT_S24_32_LE:
    case SPA_AUDIO_FORMAT_S24_32_BE:
    case SPA_AUDIO_FORMAT_S24_32P: return "24-bit in 32";
    default: {
        const uint32_t Bits = ExactBitsOf(Format);
        return Bits ? std::to_string(Bits) + "-bit" : "a format of its own";
    }
    }
}

}  // namespace

std::optional<spa_audio_info_raw> RawFormatOf(const TPcmSpec& Spec)
{
    const auto Sample = SampleFormatOf(Spec.Bits);
    if (!Sample || (Spec.Channels != 1 && Spec.Channels != 2))
        return std::nullopt;
    spa_audio_info_raw Raw{};
    Raw.format = *Sample;
    Raw.rate = Spec.Rate;
    Raw.channels = Spec.Channels;
    if (Spec.Channels == 1) {
        Raw.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else {
        Raw.position[0] = SPA_AUDIO_CHANNEL_FL;
        Raw.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    return Raw;
}

std::string SinkFormatText(const TSinkFormat& Format)
{
    std::string Text = SampleText(Format.Sample);
    if (Format.Rate)
        Text += ", " + RateText(Format.Rate);
    return Text + ", " + ChannelsText(Format.Channels);
}

std::string PcmText(const TPcmSpec& Spec)
{
    return std::to_string(Spec.Bits) + "-bit, " + RateText(Spec.Rate) + ", " + ChannelsText(Spec.Channels);
}

uint32_t GraphRateFor(const TGraphClock& Clock, uint32_t Rate)
{
    const bool Allowed =
        Rate == Clock.Rate
        || std::find(Clock.AllowedRates.begin(), Clock.AllowedRates.end(), Rate) != Clock.AllowedRates.end();
    return Allowed ? Rate : Clock.Rate;
}

bool PlaysUnchanged(const TSinkFormat& Sink, const TGraphClock& Clock, const TPcmSpec& Spec)
{
    const bool SinkTakes = !Sink.FixedRate || Sink.Rate == Spec.Rate;
    return GraphRateFor(Clock, Spec.Rate) == Spec.Rate && SinkTakes && Spec.Channels == Sink.Channels
           && Spec.Bits <= std::min(MixedBits, ExactBitsOf(Sink.Sample));
}
