// The contract's conformance suite on the simulated device, alone and behind the registry of back ends.
#include <functional>
#include <memory>
#include <utility>

#include "SimWaveOut.h"
#include "WaveOutConformance.h"
#include "WaveOutRegistry.h"

namespace {

const TPCMFormat Mode{16, 48000, 2};
const char* const Comer = "Sim Comer";

std::vector<TSimDevice> Devices(bool WithComer)
{
    std::vector<TSimDevice> Found{{"Sim Out", 0, {Mode}}};
    if (WithComer)
        Found.push_back({Comer, 0, {Mode}});
    return Found;
}

// The simulated device plays in real time, as a device without a buffer of its own.
std::unique_ptr<TSimWaveOut> MakeSim() { return std::make_unique<TSimWaveOut>(Devices(true), TSimPace::RealTime); }

// The registry's first back end is a simulated device; the hooks reach it through the registry's owner.
TSimWaveOut* RegisteredSim = nullptr;

std::unique_ptr<TWaveOutDriver> MakeRegistry()
{
    auto Sim = MakeSim();
    RegisteredSim = Sim.get();
    std::vector<std::unique_ptr<TWaveOutDriver>> Backends;
    Backends.push_back(std::move(Sim));
    Backends.push_back(std::make_unique<TSimWaveOut>(std::vector<TSimDevice>{{"Second Back End", 0, {Mode}}}));
    return std::make_unique<TWaveOutRegistry>(std::move(Backends));
}

TSimWaveOut& SimOf(TWaveOutDriver& Driver)
{
    auto* Sim = dynamic_cast<TSimWaveOut*>(&Driver);
    return Sim ? *Sim : *RegisteredSim;
}

// Either way device 0 is the simulated device, which the test loses and changes the same way.
TConformanceTarget OverSim(const char* Name, std::function<std::unique_ptr<TWaveOutDriver>()> Make)
{
    return {
        .Name = Name,
        .MakeDriver = std::move(Make),
        .Mode = Mode,
        .LostDevice = 0,
        .Lose = [](TWaveOutDriver& Driver) { SimOf(Driver).LoseDevice(); },
        .Comer = Comer,
        .SetComerPresent = [](TWaveOutDriver& Driver, bool Present) { SimOf(Driver).ChangeDevices(Devices(Present)); }};
}

const TConformanceTarget Targets[] = {
    OverSim("Simulated", [] { return std::unique_ptr<TWaveOutDriver>(MakeSim()); }),
    OverSim("RegistryOverTwoBackEnds", MakeRegistry),
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drivers, WaveOutConformance, testing::ValuesIn(Targets), ConformanceName);
// The simulated device plays in real time.
INSTANTIATE_TEST_SUITE_P(Drivers, WaveOutClockConformance, testing::ValuesIn(Targets), ConformanceName);
