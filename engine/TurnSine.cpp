// The table of the fast sine in turns, made once at start from long-double values.
#include "TurnSine.h"

#include <cmath>

namespace {

TTurnTable MakeTurnTable()
{
    constexpr long double TwoPiL = 6.283185307179586476925286766559005768L;
    TTurnTable Table{};
    for (int I = 0; I < TTurnTable::Steps; ++I) {
        const long double Angle = TwoPiL * I / TTurnTable::Steps;
        Table.Sine[static_cast<size_t>(I)] = static_cast<double>(std::sin(Angle));
        Table.Cosine[static_cast<size_t>(I)] = static_cast<double>(std::cos(Angle));
    }
    return Table;
}

}  // namespace

const TTurnTable TurnTable = MakeTurnTable();
