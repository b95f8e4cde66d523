// Wave formats mapped to the server's sample specs, and sample specs described in words.
#include "PulseFormat.h"

#include "FormatText.h"

namespace {

std::optional<pa_sample_format_t> SampleFormatOf(unsigned Bits)
{
    switch (Bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    case 32: return PA_SAMPLE_S32LE;
    default: return std::nullopt;
    }
}

// The widest integer sample the format carries exactly; 0 for a coded one.
unsigned ExactBitsOf(pa_sample_format_t Format)
{
    switch (Format) {
    case PA_SAMPLE_U8: return 8;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE: return 16;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return 24;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE: return 32;
    default: return 0;
    }
}

// The sample format's name in words: its width, and what kind of number it holds where that is not plain.
std::string SampleText(pa_sample_format_t Format)
{
    const std::string Bits = std::to_string(pa_sample_size_of_format(Format) * 8) + "-bit";
    switch (Format) {
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return Bits + " float";
    case PA_SAMPLE_ALAW: return "8-bit A-law";
    case PA_SAMPLE_ULAW: return "8-bit mu-law";
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: return "24-bit in 32";
    default: return Bits;
    }
}

}  // namespace

std::optional<pa_sample_spec> PulseSpecOf(const TPcmSpec& Spec)
{
    const auto SampleFormat = SampleFormatOf(Spec.Bits);
    if (!SampleFormat || (Spec.Channels != 1 && Spec.Channels != 2))
        return std::nullopt;
    const pa_sample_spec Sample{*SampleFormat, Spec.Rate, static_cast<uint8_t>(Spec.Channels)};
    if (!pa_sample_spec_valid(&Sample))
        return std::nullopt;
    return Sample;
}

bool PlaysUnchanged(const pa_sample_spec& Output, const TPcmSpec& Spec)
{
    return Output.rate == Spec.Rate && Output.channels == Spec.Channels && Spec.Bits <= ExactBitsOf(Output.format);
}

std::string PulseSpecText(const pa_sample_spec& Spec)
{
    return SampleText(Spec.format) + ", " + RateText(Spec.rate) + ", " + ChannelsText(Spec.channels);
}
