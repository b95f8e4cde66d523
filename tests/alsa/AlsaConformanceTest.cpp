// The contract's conformance suite on ALSA: a null PCM and a file PCM (both paced in real time by the stream),
// with a file PCM into a full disk as the device that is lost, and a PCM that can be pulled away.
#include <cstdlib>
#include <memory>

#include "AlsaWaveOut.h"
#include "WaveOutConformance.h"

namespace {

const TPCMFormat Mode{16, 48000, 2};
const char* const Unplugged = "varnel_unplugged";

// Pulls the test configuration's unpluggable PCM away, or plugs it back, for the next rescan.
void SetUnpluggedPresent(TWaveOutDriver&, bool Present)
{
    if (Present)
        unsetenv("VARNEL_TEST_SLAVE");
    else
        setenv("VARNEL_TEST_SLAVE", "varnel_missing", 1);
}

std::unique_ptr<TWaveOutDriver> DriverOver(const std::string& Playing)
{
    return std::make_unique<TAlsaWaveOut>(std::vector<std::string>{Playing, CaptureName("/dev/full"), Unplugged});
}

const TConformanceTarget Targets[] = {
    {.Name = "Null",
     .MakeDriver = [] { return DriverOver("varnel_null"); },
     .Mode = Mode,
     .LostDevice = 1,
     .Lose = [](TWaveOutDriver&) {},  // its writes fail by themselves
     .Comer = Unplugged,
     .SetComerPresent = SetUnpluggedPresent},
    {.Name = "File",
     .MakeDriver = [] { return DriverOver(CaptureName("/dev/null")); },
     .Mode = Mode,
     .LostDevice = 1,
     .Lose = [](TWaveOutDriver&) {},
     .Comer = Unplugged,
     .SetComerPresent = SetUnpluggedPresent},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Alsa, WaveOutConformance, testing::ValuesIn(Targets), ConformanceName);
