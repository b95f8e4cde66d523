// The fault suite on the PipeWire back end, against a private PipeWire started for each case: the stream's node
// destroyed as pw-cli does, a sink's node destroyed and made again, the servers stopped and started.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PipeWireDaemon.h"
#include "PipeWireWaveOut.h"
#include "ServerFaults.h"

namespace {

const TPipeWireSink Main{"varnel_test", "Varnel test output"};
// The stream's node name, as the graph lists it.
const std::string StreamNode = "varnel";

class TPipeWireFaultServer : public TFaultServer {
public:
    TWaveOutDriverBase& Driver() override { return WaveOut; }
    bool AddSink(const std::string& Name, const std::string& Description) override
    {
        return Daemon.AddSink({Name, Description});
    }
    bool RemoveSink(const std::string& Name) override { return Daemon.RemoveSink(Name); }
    bool SetDefaultSink(const std::string& Name) override { return Daemon.SetDefaultSink(Name); }
    bool DestroyStream(HWAVEOUT Device) override { return Daemon.DestroyNode(WaveOut.NodeId(Device)); }
    bool PlaysOn(const std::string& Sink) override
    {
        const auto Nodes = Daemon.NodesPlayingOn(Sink);
        return std::find(Nodes.begin(), Nodes.end(), StreamNode) != Nodes.end();
    }
    void Stop() override { Daemon.Stop(); }
    bool Start() override { return Daemon.Start(); }

private:
    TPipeWireDaemon Daemon{{.Sinks = {Main}}};
    TPipeWireWaveOut WaveOut{Daemon.Remote()};
};

const std::vector<TFaultTarget> Targets = {
    {"Graph", Main.Name, [] { return std::make_unique<TPipeWireFaultServer>(); }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(PipeWire, ServerFault, testing::ValuesIn(Targets), FaultName);
INSTANTIATE_TEST_SUITE_P(PipeWire, ServerRepeatedFault, RepeatedFaultCases(Targets), RepeatedFaultName);
