// The fault suite on the pulse back end, against a private PulseAudio started for each case: the stream killed as
// a mixer does, a null sink unloaded and loaded again, the server stopped and started.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PulseDaemon.h"
#include "PulseWaveOut.h"
#include "ServerFaults.h"

namespace {

const TNullSink Main{"varnel_test", "Varnel test output"};

class TPulseFaultServer : public TFaultServer {
public:
    TWaveOutDriverBase& Driver() override { return WaveOut; }
    bool AddSink(const std::string& Name, const std::string& Description) override
    {
        return Daemon.LoadNullSink({Name, Description}) >= 0;
    }
    bool RemoveSink(const std::string& Name) override { return Daemon.UnloadSink(Name); }
    bool SetDefaultSink(const std::string& Name) override
    {
        return Daemon.Pactl({"set-default-sink", Name}).Status == 0;
    }
    bool DestroyStream(HWAVEOUT) override
    {
        return Daemon.Pacmd({"kill-sink-input", std::to_string(Daemon.FirstSinkInput())}).Status == 0;
    }
    // A stream (the only one) plays on the sink's index: "index<TAB>sink<TAB>…" in the short list of streams.
    bool PlaysOn(const std::string& Sink) override
    {
        const std::string Index = SinkIndex(Sink);
        std::istringstream Streams(Daemon.Pactl({"list", "short", "sink-inputs"}).Out);
        for (std::string Stream, Number, On; std::getline(Streams, Stream);) {
            std::istringstream Fields(Stream);
            if (std::getline(Fields, Number, '\t') && std::getline(Fields, On, '\t') && !Index.empty() && On == Index)
                return true;
        }
        return false;
    }
    void Stop() override { Daemon.Stop(); }
    bool Start() override { return Daemon.Start(); }

private:
    // "index<TAB>name<TAB>…" in the short list of sinks; empty when there is no such sink.
    std::string SinkIndex(const std::string& Sink) const
    {
        std::istringstream Sinks(Daemon.Pactl({"list", "short", "sinks"}).Out);
        for (std::string Line, Index, Name; std::getline(Sinks, Line);) {
            std::istringstream Fields(Line);
            if (std::getline(Fields, Index, '\t') && std::getline(Fields, Name, '\t') && Name == Sink)
                return Index;
        }
        return "";
    }

    TPulseDaemon Daemon{{Main}};
    TPulseWaveOut WaveOut{Daemon.Server()};
};

const std::vector<TFaultTarget> Targets = {
    {"Server", Main.Name, [] { return std::make_unique<TPulseFaultServer>(); }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Pulse, ServerFault, testing::ValuesIn(Targets), FaultName);
INSTANTIATE_TEST_SUITE_P(Pulse, ServerRepeatedFault, RepeatedFaultCases(Targets), RepeatedFaultName);
