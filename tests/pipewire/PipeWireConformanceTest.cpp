// The contract's conformance suite on the PipeWire back end, against a private PipeWire started anew for each
// case: the graph's default output plays, a chosen sink is destroyed to lose it, another comes and goes.
#include <memory>

#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "WaveOutConformance.h"

namespace {

const TPipeWireSink Main{"varnel_test", "Varnel test output"};
const TPipeWireSink Lost{"varnel_lost", "Varnel output that goes"};
const TPipeWireSink Comer{"varnel_comer", "Varnel output that comes and goes"};

TPipeWireDaemon& Daemon()
{
    static TPipeWireDaemon Running({.Sinks = {Main, Lost, Comer}});
    return Running;
}

// Every case starts from the servers' first state, whatever the case before it destroyed.
std::unique_ptr<TWaveOutDriver> FreshDriver()
{
    Daemon().Stop();
    if (!Daemon().Start())
        return nullptr;
    return std::make_unique<TPipeWireWaveOut>(Daemon().Remote());
}

const TConformanceTarget Targets[] = {
    {.Name = "DefaultOutput",
     .MakeDriver = FreshDriver,
     .Mode = {16, 48000, 2},
     .OutputLead = {},
     .LostDevice = 2,
     .Lose = [](TWaveOutDriver&) { Daemon().RemoveSink(Lost.Name); },
     .Comer = Comer.Name,
     .SetComerPresent =
         [](TWaveOutDriver&, bool Present) {
             if (Present)
                 Daemon().AddSink(Comer);
             else
                 Daemon().RemoveSink(Comer.Name);
         }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PipeWire, WaveOutConformance, testing::ValuesIn(Targets), ConformanceName);
// The null sink plays on the graph's clock.
INSTANTIATE_TEST_SUITE_P(PipeWire, WaveOutClockConformance, testing::ValuesIn(Targets), ConformanceName);
