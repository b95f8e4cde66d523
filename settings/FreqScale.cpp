// Pure frequency arithmetic of the window: the logarithmic track scale, significant digits and notes.
#include "FreqScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double ScaleDecades = 3.30103L;  // decades spanned by the track, 15 Hz to 30 kHz
constexpr long double ScaleBottom = 15.0L;      // Hz at position 0
constexpr long double A4Frequency = 440.0L;     // Hz
constexpr int32_t NoIndex = -2147483647;        // far below any track or list, for zero and below

// Halves to even (the default rounding mode), kept inside the signed 32-bit range; NaN gives NoIndex.
int32_t RoundToInt32(long double Value)
{
    if (std::isnan(Value))
        return NoIndex;
    constexpr long double Lowest = -2147483647.0L;
    constexpr long double Highest = 2147483647.0L;
    return static_cast<int32_t>(std::clamp(std::nearbyint(Value), Lowest, Highest));
}

// 10^Power as the double nearest to it: exact powers and one division for negative ones, both rounded once.
double PowerOfTen(int32_t Power)
{
    constexpr int32_t ExactLimit = 22;  // 10^22 is the largest power of ten a double holds exactly
    if (Power >= 0 && Power <= ExactLimit)
        return static_cast<double>(std::pow(10.0L, Power));
    if (Power < 0 && Power >= -ExactLimit)
        return 1.0 / static_cast<double>(std::pow(10.0L, -Power));
    return std::pow(10.0, Power);
}

}  // namespace

double PosToFreq(int32_t Pos, int32_t Max)
{
    const long double Exponent = static_cast<long double>(Pos) * ScaleDecades / static_cast<long double>(Max);
    return static_cast<double>(ScaleBottom * std::pow(10.0L, Exponent));
}

int32_t FreqToPos(double Freq, int32_t Max)
{
    if (!(Freq > 0))
        return NoIndex;
    return RoundToInt32(std::log10(Freq / ScaleBottom) * static_cast<long double>(Max) / ScaleDecades);
}

int32_t FracDigits(int32_t Digits, double Value)
{
    if (Value == 0)
        return NoIndex;
    const long double Magnitude = std::trunc(std::log10(std::fabs(static_cast<long double>(Value))));
    return RoundToInt32(Magnitude - Digits + 1);
}

double RoundToPower(double Freq, int32_t Power)
{
    const double Unit = PowerOfTen(Power);
    return std::nearbyint(Freq / Unit) * Unit;
}

// In 64-bit floats throughout: the exponent's own rounding is part of the established note frequencies
// (B10 is 31608.531280392 in the general form, not the 31608.5312803919 of an exact power).
double NoteToFreq(int32_t Index)
{
    const double Octaves = (Index - NoteA4) / 12.0;
    return static_cast<double>(A4Frequency) * std::pow(2.0, Octaves);
}

int32_t FreqToNote(double Freq)
{
    if (!(Freq > 0))
        return NoIndex;
    return RoundToInt32(std::nearbyint(12 * std::log2(Freq / A4Frequency)) + NoteA4);
}

std::string NoteName(int32_t Index)
{
    const int32_t Step = ((Index % 12) + 12) % 12;  // semitone above C
    const int32_t Octave = (Index - Step) / 12;
    const int32_t K = Step <= 4 ? Step : Step + 1;  // E and F share no sharp
    const char Letter = static_cast<char>('A' + (K / 2 + 2) % 7);
    return std::string(1, Letter) + (K % 2 == 1 ? "#" : "") + std::to_string(Octave);
}

std::vector<int32_t> FrequencyTicks(int32_t Max)
{
    constexpr int32_t FirstTick = 20;     // Hz
    constexpr int32_t TickLimit = 30000;  // Hz, the first frequency without a tick
    std::vector<int32_t> Positions;
    int32_t Step = 10;
    for (int32_t Freq = FirstTick; Freq < TickLimit; Freq += Step) {
        if (Freq >= Step * 10)
            Step *= 10;
        Positions.push_back(FreqToPos(Freq, Max));
    }
    return Positions;
}
