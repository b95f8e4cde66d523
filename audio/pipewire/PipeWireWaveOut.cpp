// PipeWire back end of the wave-out contract: the graph's outputs as devices, one stream per open device.
#include "PipeWireWaveOut.h"

#include <algorithm>

#include "PipeWireFormat.h"
#include "PipeWireGraph.h"
#include "PipeWireStream.h"

// What an entry plays on: the sink's node name (empty: the graph's default output), and the format and clock it
// had when listed, by which queries are answered.
struct TPipeWireWaveOut::TOutput {
    std::string Sink;
    TSinkFormat Format;
    TGraphClock Clock;
};

namespace {

// The standard formats that reach the sink unchanged: the graph converts every other, and the capabilities say so.
uint32_t UnchangedStandardFormats(const TSinkFormat& Sink, const TGraphClock& Clock)
{
    uint32_t Formats = 0;
    for (const uint32_t Rate : StandardRates)
        for (const uint16_t Bits : {8, 16})
            for (const uint16_t Channels : {1, 2})
                if (PlaysUnchanged(Sink, Clock, {Bits, Channels, Rate, Channels * Bits / 8u}))
                    Formats |= 1u << StandardFormatBit(Rate, Bits, Channels);
    return Formats;
}

WAVEOUTCAPSA CapsOf(const std::string& Name, const TSinkFormat& Sink, const TGraphClock& Clock)
{
    return MakeCaps(Name, UnchangedStandardFormats(Sink, Clock), 2, WAVECAPS_CONVERTS);
}

// What lies behind an entry: the sink's node name, the format it runs at and the graph's rate, so that a user sees
// whether the graph converts what Varnel sends.
std::string DetailOf(const TGraphSink& Sink, const TGraphClock& Clock)
{
    return Sink.Name + ": " + SinkFormatText(Sink.Format) + "; the graph runs at " + RateText(Clock.Rate);
}

const TGraphSink* DefaultOf(const TGraph& Graph)
{
    const auto Current = std::find_if(Graph.Sinks.begin(), Graph.Sinks.end(),
                                      [&Graph](const TGraphSink& Sink) { return Sink.Name == Graph.DefaultSink; });
    return Current == Graph.Sinks.end() ? nullptr : &*Current;
}

std::string DefaultDetail(const TGraph& Graph)
{
    const TGraphSink* Current = DefaultOf(Graph);
    if (!Current)
        return "PipeWire's default output, now none";
    return "PipeWire's default output, now " + Current->Description + " (" + DetailOf(*Current, Graph.Clock) + ")";
}

}  // namespace

TPipeWireWaveOut::TPipeWireWaveOut(std::string Remote) : Remote(std::move(Remote)) { Rescan(); }

TPipeWireWaveOut::~TPipeWireWaveOut() = default;

// The graph's default output first, then every audio sink in the graph's order; nothing when no server answers.
std::vector<TWaveOutDriverBase::TListedDevice> TPipeWireWaveOut::ListDevices()
{
    Outputs.clear();
    std::vector<TListedDevice> Listed;
    const auto Graph = ReadGraph(Remote);
    if (!Graph)
        return Listed;
    const TGraphSink* Default = DefaultOf(*Graph);
    const TSinkFormat DefaultFormat = Default ? Default->Format : TSinkFormat{};
    Outputs.push_back({"", DefaultFormat, Graph->Clock});
    Listed.push_back(
        {{DefaultDeviceName, DefaultDetail(*Graph)}, CapsOf(DefaultDeviceName, DefaultFormat, Graph->Clock), 0});
    for (const TGraphSink& Sink : Graph->Sinks) {
        Listed.push_back({{Sink.Name, DetailOf(Sink, Graph->Clock), Sink.Description},
                          CapsOf(Sink.Name, Sink.Format, Graph->Clock),
                          Outputs.size()});
        Outputs.push_back({Sink.Name, Sink.Format, Graph->Clock});
    }
    return Listed;
}

// The graph takes every mono or stereo integer format and converts it; asked for a format as it is, the answer is
// whether it reaches the sink unchanged.
MMRESULT TPipeWireWaveOut::Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags)
{
    if (!RawFormatOf(Spec))
        return WAVERR_BADFORMAT;
    const TOutput& Output = Outputs[Device.Key];
    if ((Flags & WAVE_FORMAT_DIRECT) && !PlaysUnchanged(Output.Format, Output.Clock, Spec))
        return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

MMRESULT TPipeWireWaveOut::OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t,
                                      const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream)
{
    if (!RawFormatOf(Spec))
        return WAVERR_BADFORMAT;
    auto Opened = std::make_unique<TPipeWireStream>(Remote, Outputs[Device.Key].Sink, StreamTitle(), Spec, Target);
    if (const MMRESULT Error = Opened->OpenResult())
        return Error;
    Stream = std::move(Opened);
    return MMSYSERR_NOERROR;
}

uint32_t TPipeWireWaveOut::NodeId(HWAVEOUT Handle)
{
    auto* Stream = static_cast<TPipeWireStream*>(Find(Handle));
    return Stream ? Stream->NodeId() : 0;
}
