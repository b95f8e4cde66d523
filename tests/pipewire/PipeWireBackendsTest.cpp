// Which back end serves: where the pulse protocol's server is PipeWire and PipeWire answers, the outputs are listed
// once, by the PipeWire back end; VARNEL_AUDIO names either; without PipeWire the pulse back end serves as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AudioBackends.h"
#include "DeviceTestSupport.h"
#include "PipeWireDaemon.h"
#include "PulseDaemon.h"
#include "WaveOut.h"

namespace {

const TPipeWireSink Main{"varnel_test", "Varnel test output"};

// How often each name is listed by the installed back ends.
size_t TimesListed(const std::string& Name)
{
    size_t Times = 0;
    TWaveOutDevice Device;
    for (uint32_t Id = 0; waveOutGetDevice(Id, Device) == MMSYSERR_NOERROR; ++Id)
        Times += Device.Name == Name ? 1 : 0;
    return Times;
}

class PipeWireBackendsTest : public testing::Test {
protected:
    TPipeWireDaemon Daemon{{.Sinks = {Main}, .WithPulse = true}};
    const std::string Remote = Daemon.Remote();
    const std::string Pulse = Daemon.PulseServer();
    const TScopedEnv PipeWireRemote{"PIPEWIRE_REMOTE", Remote.c_str()};
    const TScopedEnv PulseServer{"PULSE_SERVER", Pulse.c_str()};
    const TScopedEnv EveryBackEnd{BackendsVariable, nullptr};
};

TEST_F(PipeWireBackendsTest, PipeWiresOutputsAreListedOnceByItsOwnBackEnd)
{
    const TAudioBackends Audio;
    ASSERT_FALSE(Audio.Names().empty());
    EXPECT_EQ(Audio.Names().front(), "pipewire");
    EXPECT_EQ(std::count(Audio.Names().begin(), Audio.Names().end(), "pulse"), 0) << "its pulse server stays out";
    EXPECT_EQ(TimesListed("default"), 1u);
    EXPECT_EQ(TimesListed(Main.Name), 1u);
}

// Named alone, each back end lists the graph's outputs under the same names, so a setting keeps its device.
TEST_F(PipeWireBackendsTest, EachBackEndNamedAloneListsTheSameOutputs)
{
    for (const char* Name : {"pipewire", "pulse"}) {
        const TScopedEnv Only(BackendsVariable, Name);
        const TAudioBackends Audio;
        EXPECT_EQ(Audio.Names(), std::vector<std::string>{Name});
        EXPECT_EQ(TimesListed("default"), 1u) << Name;
        EXPECT_EQ(TimesListed(Main.Name), 1u) << Name;
    }
}

// PulseAudio itself, and no PipeWire: the pulse back end serves, as it always did.
TEST(PipeWireBackendsWithoutPipeWire, PulseAudioServesAsBefore)
{
    TTempDir Nowhere;
    const TPulseDaemon Daemon(std::vector<TNullSink>{{"varnel_pulse", "Varnel PulseAudio output"}});
    const std::string Absent = Nowhere.File("pipewire-0").string();
    const TScopedEnv PipeWireRemote{"PIPEWIRE_REMOTE", Absent.c_str()};
    const TScopedEnv PulseServer{"PULSE_SERVER", Daemon.Server().c_str()};
    const TScopedEnv EveryBackEnd{BackendsVariable, nullptr};
    const TAudioBackends Audio;
    ASSERT_FALSE(Audio.Names().empty());
    EXPECT_EQ(Audio.Names().front(), "pulse");
    EXPECT_EQ(TimesListed("varnel_pulse"), 1u);
}

}  // namespace
