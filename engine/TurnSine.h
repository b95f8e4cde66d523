// sin(2π·t) for an angle in turns, without the library's argument reduction: the sweeps' phases are already
// reduced to a few turns, and a library call per sample costs more than the rest of the sample.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The sine and cosine of every 1/256 of a turn, each the long-double value rounded once to a double.
struct TTurnTable {
    static constexpr int Steps = 256;
    std::array<double, Steps> Sine;
    std::array<double, Steps> Cosine;
};

extern const TTurnTable TurnTable;

// For |Turns| below 2^44. The nearest 1/256 of a turn is taken off exactly and looked up; the rest, at most 1/512
// of a turn, goes through short series whose first term left out is below 1e-17: the result is within a few
// units in the last place, 1e-6 LSB of a 32-bit sample.
inline double SineOfTurns(double Turns)
{
    constexpr double Shift = 6755399441055744.0;  // 1.5 × 2^52: adding and removing it rounds to a whole number
    constexpr double TwoPi = 6.283185307179586;
    constexpr double Steps = TTurnTable::Steps;
    const double Nearest = (Turns * Steps + Shift) - Shift;
    const double X = TwoPi * (Turns - Nearest / Steps);  // the subtraction is exact; |X| <= π/256
    const double X2 = X * X;
    const double SinX = X * (1 + X2 * (-1.0 / 6 + X2 * (1.0 / 120)));
    const double CosX = 1 + X2 * (-1.0 / 2 + X2 * (1.0 / 24 + X2 * (-1.0 / 720)));
    const auto Index = static_cast<size_t>(static_cast<int64_t>(Nearest) & (TTurnTable::Steps - 1));
    return TurnTable.Sine[Index] * CosX + TurnTable.Cosine[Index] * SinX;
}
