// The refusals of a signal's frequencies that a mode cannot carry, worded from the signal's descriptor.
#include "SignalRefusal.h"

#include <cstdio>

#include "ModeList.h"
#include "SignalKinds.h"

namespace {

std::string Decimal(double Value)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.15g", Value);
    return Text;
}

std::string ModeText(const TPCMFormat& Mode) { return PCMFormatsToStr({Mode}, '.'); }

std::string OptionOf(const TSignalDescriptor& Descriptor) { return "--" + std::string(Descriptor.Option); }

// "--two-tone: 19000 Hz and 20000 Hz must both lie below 16000 Hz in 16/32": every frequency, all in one line.
std::string TogetherRefusal(const TSignalDescriptor& Descriptor, const TSignal& Signal, const TPCMFormat& Mode)
{
    std::string Frequencies;
    for (const TSignalNumber& Number : Descriptor.Numbers)
        if (Number.BelowNyquist)
            Frequencies += (Frequencies.empty() ? "" : " and ") + Decimal(Number.Get(Signal)) + " Hz";
    return OptionOf(Descriptor) + ": " + Frequencies + " must both lie below " + Decimal(Mode.Rate / 2.0) + " Hz in "
           + ModeText(Mode);
}

}  // namespace

std::optional<std::string> SignalRefusal(const TSignal& Signal, const TPCMFormat& Mode)
{
    const TSignalDescriptor& Descriptor = DescriptorOf(Signal.Kind);
    const double Nyquist = Mode.Rate / 2.0;
    for (const TSignalNumber& Number : Descriptor.Numbers) {
        const double Hz = Number.Get(Signal);
        if (!Number.BelowNyquist || Hz < Nyquist)
            continue;
        if (Descriptor.RefusedTogether)
            return TogetherRefusal(Descriptor, Signal, Mode);
        return OptionOf(Descriptor) + ": " + Decimal(Hz) + " Hz is at or above " + Decimal(Nyquist)
               + " Hz, half the rate of " + ModeText(Mode);
    }
    return std::nullopt;
}
