// The contract's conformance suite on the sound-server back end, against a private PulseAudio daemon started anew
// for each case: the server's default output plays, a chosen sink is unloaded to lose it, another comes and goes.
#include <memory>

#include "PulseDaemon.h"
#include "PulseStream.h"
#include "PulseWaveOut.h"
#include "WaveOutConformance.h"

namespace {

const TNullSink Main{"varnel_test", "Varnel test output"};
const TNullSink Lost{"varnel_lost", "Varnel output that goes"};
const TNullSink Comer{"varnel_comer", "Varnel output that comes and goes"};
// The devices as listed: the default output, then the sinks in the order the daemon made them.
constexpr uint32_t LostDevice = 2;

TPulseDaemon& Daemon()
{
    static TPulseDaemon Running({Main, Lost, Comer});
    return Running;
}

// Every case starts from the daemon's first state, whatever the case before it unloaded.
std::unique_ptr<TWaveOutDriver> FreshDriver()
{
    Daemon().Stop();
    if (!Daemon().Start())
        return nullptr;
    return std::make_unique<TPulseWaveOut>(Daemon().Server());
}

const TConformanceTarget Targets[] = {
    {.Name = "DefaultOutput",
     .MakeDriver = FreshDriver,
     .Mode = {16, 48000, 2},
     .OutputLead = PulseBuffer::OutputLead,
     .LostDevice = LostDevice,
     .Lose = [](TWaveOutDriver&) { Daemon().UnloadSink(Lost.Name); },
     .Comer = Comer.Name,
     .SetComerPresent =
         [](TWaveOutDriver&, bool Present) {
             if (Present)
                 Daemon().LoadNullSink(Comer);
             else
                 Daemon().UnloadSink(Comer.Name);
         }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Pulse, WaveOutConformance, testing::ValuesIn(Targets), ConformanceName);
// The null sink plays on the server's clock.
INSTANTIATE_TEST_SUITE_P(Pulse, WaveOutClockConformance, testing::ValuesIn(Targets), ConformanceName);
