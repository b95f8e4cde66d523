// The laws of the sweeps: the synchronized log sweep's rate, the length played and the instantaneous frequency.
#include "Signal.h"

#include <algorithm>
#include <cmath>

namespace {

bool PlaysLog(const TSweep& Sweep) { return Sweep.Law == TSweepLaw::Log && Sweep.From != Sweep.To; }

}  // namespace

long double SyncLogRate(const TSweep& Sweep)
{
    if (!PlaysLog(Sweep))
        return 0;
    const long double F1 = Sweep.From;
    const long double LogRatio = std::log(static_cast<long double>(Sweep.To) / F1);
    // A whole number of cycles of f1 in L, at least one (a sweep too short for one turns into the shortest one).
    long double Cycles = std::nearbyint(F1 * Sweep.Seconds / LogRatio);
    if (Cycles == 0)
        Cycles = LogRatio > 0 ? 1 : -1;
    return Cycles / F1;
}

double SweepLength(const TSweep& Sweep)
{
    if (!PlaysLog(Sweep))
        return Sweep.Seconds;
    return static_cast<double>(SyncLogRate(Sweep) * std::log(static_cast<long double>(Sweep.To) / Sweep.From));
}

uint64_t SweepFrames(const TSweep& Sweep, int32_t Rate)
{
    const long double Frames = std::nearbyint(static_cast<long double>(SweepLength(Sweep)) * Rate);
    return Frames >= 1 ? static_cast<uint64_t>(Frames) : 1;
}

double SweepFrequencyAt(const TSweep& Sweep, double Seconds)
{
    const double T = std::clamp(Seconds, 0.0, SweepLength(Sweep));
    if (PlaysLog(Sweep))
        return static_cast<double>(Sweep.From * std::exp(T / SyncLogRate(Sweep)));
    return Sweep.From + (Sweep.To - Sweep.From) * T / Sweep.Seconds;
}
