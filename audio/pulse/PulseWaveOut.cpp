// Sound-server back end of the wave-out contract: the server's outputs as devices, one stream per open device.
#include "PulseWaveOut.h"

#include <algorithm>

#include "PulseFormat.h"
#include "PulseSinks.h"
#include "PulseStream.h"

// What an entry plays on: the sink's name (empty: the server's default output), and the format the sink had when
// listed, by which queries are answered.
struct TPulseWaveOut::TOutput {
    std::string Sink;
    pa_sample_spec Format;
};

namespace {

// The standard formats that reach the output unchanged: the server converts every other, and the capabilities say
// so.
WAVEOUTCAPSA CapsOf(const std::string& Name, const pa_sample_spec& Output)
{
    uint32_t Formats = 0;
    for (const uint32_t Rate : StandardRates)
        for (const uint16_t Bits : {8, 16})
            for (const uint16_t Channels : {1, 2})
                if (PlaysUnchanged(Output, {Bits, Channels, Rate, Channels * Bits / 8u}))
                    Formats |= 1u << StandardFormatBit(Rate, Bits, Channels);
    return MakeCaps(Name, Formats, 2, WAVECAPS_CONVERTS);
}

// What lies behind an entry: the sink's own name and the format it runs at, so that a user sees whether the
// server converts what Varnel sends.
std::string DetailOf(const TPulseSink& Sink) { return Sink.Name + ": " + Sink.Format; }

const TPulseSink* DefaultOf(const TPulseOutputs& Outputs)
{
    const auto Current = std::find_if(Outputs.Sinks.begin(), Outputs.Sinks.end(),
                                      [&Outputs](const TPulseSink& Sink) { return Sink.Name == Outputs.DefaultSink; });
    return Current == Outputs.Sinks.end() ? nullptr : &*Current;
}

std::string DefaultDetail(const TPulseOutputs& Outputs)
{
    const TPulseSink* Current = DefaultOf(Outputs);
    if (!Current)
        return "The sound server's default output, now none";
    return "The sound server's default output, now " + Current->Description + " (" + DetailOf(*Current) + ")";
}

}  // namespace

TPulseWaveOut::TPulseWaveOut(std::string Server) : Server(std::move(Server)) { Rescan(); }

TPulseWaveOut::~TPulseWaveOut() = default;

// The server's default output first, then every sink in the server's order; nothing when no server answers.
std::vector<TWaveOutDriverBase::TListedDevice> TPulseWaveOut::ListDevices()
{
    Outputs.clear();
    std::vector<TListedDevice> Listed;
    const auto Read = ReadOutputs(Server);
    PipeWireServer = Read && Read->ServerName.find("PipeWire") != std::string::npos;
    if (!Read)
        return Listed;
    const TPulseSink* Default = DefaultOf(*Read);
    const pa_sample_spec DefaultFormat = Default ? Default->Spec : pa_sample_spec{};
    Outputs.push_back({"", DefaultFormat});
    Listed.push_back({{DefaultDeviceName, DefaultDetail(*Read)}, CapsOf(DefaultDeviceName, DefaultFormat), 0});
    for (const TPulseSink& Sink : Read->Sinks) {
        Listed.push_back({{Sink.Name, DetailOf(Sink), Sink.Description}, CapsOf(Sink.Name, Sink.Spec), Outputs.size()});
        Outputs.push_back({Sink.Name, Sink.Spec});
    }
    return Listed;
}

// The server takes every such format and converts it to its output's; asked for a format as it is, the answer is
// whether it reaches the output unchanged.
MMRESULT TPulseWaveOut::Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags)
{
    if (!PulseSpecOf(Spec))
        return WAVERR_BADFORMAT;
    if ((Flags & WAVE_FORMAT_DIRECT) && !PlaysUnchanged(Outputs[Device.Key].Format, Spec))
        return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseWaveOut::OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t,
                                   const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream)
{
    const auto SampleSpec = PulseSpecOf(Spec);
    if (!SampleSpec)
        return WAVERR_BADFORMAT;
    auto Opened = std::make_unique<TPulseStream>(Server, Outputs[Device.Key].Sink, StreamTitle(), *SampleSpec, Target,
                                                 PipeWireServer);
    if (const MMRESULT Error = Opened->OpenResult())
        return Error;
    Stream = std::move(Opened);
    return MMSYSERR_NOERROR;
}
