// The arithmetic of a tone: levels to amplitudes, frequencies to phase steps.
#include "Tone.h"

#include <cmath>

namespace {

constexpr long double TwoPiL = 6.283185307179586476925286766559005768L;

}  // namespace

double CombineLevels(double A, double B)
{
    const long double Mean = (std::exp2(A / 6.0L) + std::exp2(B / 6.0L)) / 2;
    return static_cast<double>(6 * std::log2(Mean));
}

double PhaseIncrement(int32_t Rate, double Frequency) { return static_cast<double>(TwoPiL * Frequency / Rate); }

double Amplitude(int32_t Bits, double Level)
{
    const long double FullScale = std::exp2(static_cast<long double>(Bits - 1)) - 1;
    return static_cast<double>(std::exp2(Level / 6.0L) * FullScale);
}
