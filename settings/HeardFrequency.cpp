// What a mode makes of a frequency it cannot carry: at or above half its rate a tone is heard at its alias.
#include "HeardFrequency.h"

#include <algorithm>
#include <cmath>

#include "FreqScale.h"
#include "ModeList.h"
#include "NumText.h"

namespace {

constexpr int HeardDigits = 5;  // significant digits, as the frequency slider sets them

}  // namespace

std::optional<double> AliasFrequency(double Frequency, uint32_t Rate)
{
    if (Rate == 0 || Frequency < Rate / 2.0)
        return std::nullopt;
    const double Folded = std::fmod(Frequency, static_cast<double>(Rate));
    return std::min(Folded, Rate - Folded);
}

std::string HeardAtText(double Alias, char DecimalSeparator)
{
    const int32_t Power = Alias > 0 ? FracDigits(HeardDigits, Alias) : 0;
    return "heard at " + FormatGeneral(RoundToPower(Alias, Power), DecimalSeparator) + " Hz";
}

std::string AliasNote(double Frequency, const TPCMFormat& Mode)
{
    const std::optional<double> Alias = AliasFrequency(Frequency, Mode.Rate);
    if (!Alias)
        return {};
    return FormatGeneral(Frequency, '.') + " Hz is at or above half the rate of " + PCMFormatsToStr({Mode}, '.') + "; "
           + HeardAtText(*Alias, '.');
}
