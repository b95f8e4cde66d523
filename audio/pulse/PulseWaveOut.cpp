// Sound-server back end of the wave-out contract: the server's outputs as devices, one stream per open device.
#include "PulseWaveOut.h"

#include <algorithm>

#include "PulseFormat.h"
#include "PulseSinks.h"
#include "PulseStream.h"

namespace {

// The server converts every standard format to its output's: all twenty bits, and says so.
constexpr uint32_t EveryStandardFormat = (1u << 20) - 1;

WAVEOUTCAPSA CapsOf(const std::string& Name) { return MakeCaps(Name, EveryStandardFormat, 2, WAVECAPS_CONVERTS); }

// What lies behind an entry: the sink's own name and the format it runs at, so that a user sees whether the
// server converts what Varnel sends.
std::string DetailOf(const TPulseSink& Sink) { return Sink.Name + ": " + Sink.Format; }

std::string DefaultDetail(const TPulseOutputs& Outputs)
{
    const auto Current = std::find_if(Outputs.Sinks.begin(), Outputs.Sinks.end(),
                                      [&Outputs](const TPulseSink& Sink) { return Sink.Name == Outputs.DefaultSink; });
    if (Current == Outputs.Sinks.end())
        return "The sound server's default output, now none";
    return "The sound server's default output, now " + Current->Description + " (" + DetailOf(*Current) + ")";
}

}  // namespace

TPulseWaveOut::TPulseWaveOut(std::string Server) : Server(std::move(Server)) { Rescan(); }

// The server's default output first, then every sink in the server's order; nothing when no server answers.
std::vector<TWaveOutDriverBase::TListedDevice> TPulseWaveOut::ListDevices()
{
    Sinks.clear();
    std::vector<TListedDevice> Listed;
    const auto Outputs = ReadOutputs(Server);
    if (!Outputs)
        return Listed;
    Sinks.push_back("");
    Listed.push_back({{DefaultDeviceName, DefaultDetail(*Outputs)}, CapsOf(DefaultDeviceName), 0});
    for (const TPulseSink& Sink : Outputs->Sinks) {
        Listed.push_back({{Sink.Name, DetailOf(Sink), Sink.Description}, CapsOf(Sink.Name), Sinks.size()});
        Sinks.push_back(Sink.Name);
    }
    return Listed;
}

// The server takes every such format; the driver adds no conversion of its own, so a direct query agrees.
MMRESULT TPulseWaveOut::Query(const TListedDevice&, const TPcmSpec& Spec, uint32_t)
{
    return PulseSpecOf(Spec) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

MMRESULT TPulseWaveOut::OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t,
                                   const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream)
{
    const auto SampleSpec = PulseSpecOf(Spec);
    if (!SampleSpec)
        return WAVERR_BADFORMAT;
    auto Opened = std::make_unique<TPulseStream>(Server, Sinks[Device.Key], *SampleSpec, Target);
    if (const MMRESULT Error = Opened->OpenResult())
        return Error;
    Stream = std::move(Opened);
    return MMSYSERR_NOERROR;
}
