// Sound-server back end of the wave-out contract: the server's outputs as devices, one stream per open device.
#include "PulseWaveOut.h"

#include <algorithm>
#include <cstring>

#include "PulseFormat.h"
#include "PulseSinks.h"
#include "PulseStream.h"

namespace {

constexpr uint32_t CallbackTypeMask = 0x00070000;
// The server converts every standard format to its output's: all twenty bits.
constexpr uint32_t EveryStandardFormat = (1u << 20) - 1;

MMRESULT CheckHeader(const WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Header || HeaderSize < sizeof(WAVEHDR) || (!Header->lpData && Header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

WAVEOUTCAPSA CapsOf(const std::string& Name)
{
    WAVEOUTCAPSA Caps{};
    const std::string Shown = CapsName(Name);
    std::memcpy(Caps.szPname, Shown.c_str(), Shown.size() + 1);
    Caps.dwFormats = EveryStandardFormat;
    Caps.wChannels = 2;
    return Caps;
}

// What lies behind an entry: the sink's own name and the format it runs at, so that a user sees whether the
// server converts what Varnel sends.
std::string DetailOf(const TPulseSink& Sink) { return Sink.Description + " (" + Sink.Name + ", " + Sink.Format + ")"; }

const TPulseSink* FindSink(const TPulseOutputs& Outputs, const std::string& Name)
{
    const auto Found = std::find_if(Outputs.Sinks.begin(), Outputs.Sinks.end(),
                                    [&Name](const TPulseSink& Sink) { return Sink.Name == Name; });
    return Found == Outputs.Sinks.end() ? nullptr : &*Found;
}

std::string DefaultDetail(const TPulseOutputs& Outputs)
{
    const TPulseSink* Current = FindSink(Outputs, Outputs.DefaultSink);
    return "The sound server's default output, now " + (Current ? DetailOf(*Current) : std::string("none"));
}

}  // namespace

TPulseWaveOut::TPulseWaveOut(std::string Server) : Server(std::move(Server)) { Rescan(); }

TPulseWaveOut::~TPulseWaveOut() = default;

uint32_t TPulseWaveOut::GetNumDevs() { return static_cast<uint32_t>(Devices.size()); }

MMRESULT TPulseWaveOut::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    if (!Caps)
        return MMSYSERR_INVALPARAM;
    std::memcpy(Caps, &Devices[DeviceID].Caps, std::min<size_t>(CapsSize, sizeof(WAVEOUTCAPSA)));
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseWaveOut::GetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    Device = Devices[DeviceID].Output;
    return MMSYSERR_NOERROR;
}

// The server's default output first, then every sink in the server's order; nothing when no server answers.
void TPulseWaveOut::Rescan()
{
    Devices.clear();
    const auto Outputs = ReadOutputs(Server);
    if (!Outputs)
        return;
    Devices.push_back({"", {DefaultDeviceName, DefaultDetail(*Outputs)}, CapsOf(DefaultDeviceName)});
    for (const TPulseSink& Sink : Outputs->Sinks)
        Devices.push_back({Sink.Name, {Sink.Name, DetailOf(Sink)}, CapsOf(Sink.Name)});
}

MMRESULT TPulseWaveOut::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                             DWORD_PTR Instance, uint32_t Flags)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    const auto Spec = PulseSpecOf(Format);
    if (!Spec)
        return WAVERR_BADFORMAT;
    // The server takes every such format; the driver adds no conversion of its own, so a direct query agrees.
    if (Flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    const uint32_t CallbackType = Flags & CallbackTypeMask;
    if (!Handle || (CallbackType != 0 && CallbackType != CALLBACK_FUNCTION))
        return MMSYSERR_INVALPARAM;
    const auto Proc = CallbackType == CALLBACK_FUNCTION ? reinterpret_cast<TWaveOutProc>(Callback) : nullptr;
    auto Stream = std::make_unique<TPulseStream>(Server, Devices[DeviceID].Sink, *Spec, Proc, Instance);
    if (const MMRESULT Error = Stream->OpenResult())
        return Error;
    *Handle = Stream->Handle();
    std::lock_guard Held(StreamsLock);
    Streams.push_back(std::move(Stream));
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseWaveOut::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Find(Handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header, HeaderSize))
        return Bad;
    Header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseWaveOut::Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    TPulseStream* Stream = Find(Handle);
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header, HeaderSize))
        return Bad;
    return Stream->Queue(*Header);
}

MMRESULT TPulseWaveOut::Reset(HWAVEOUT Handle)
{
    TPulseStream* Stream = Find(Handle);
    return Stream ? Stream->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT TPulseWaveOut::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Find(Handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header, HeaderSize))
        return Bad;
    if (Header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    Header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TPulseWaveOut::Close(HWAVEOUT Handle)
{
    TPulseStream* Stream = Find(Handle);
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Busy = Stream->PrepareClose())
        return Busy;
    std::unique_ptr<TPulseStream> Closed;
    {
        std::lock_guard Held(StreamsLock);
        const auto Found =
            std::find_if(Streams.begin(), Streams.end(), [Stream](const auto& Open) { return Open.get() == Stream; });
        Closed = std::move(*Found);
        Streams.erase(Found);
    }
    return MMSYSERR_NOERROR;  // Closed leaves the server and joins its loop as it goes
}

uint64_t TPulseWaveOut::Underruns(HWAVEOUT Handle)
{
    const TPulseStream* Stream = Find(Handle);
    return Stream ? Stream->Underruns() : 0;
}

TPulseStream* TPulseWaveOut::Find(HWAVEOUT Handle)
{
    std::lock_guard Held(StreamsLock);
    for (const auto& Stream : Streams)
        if (Stream->Handle() == Handle)
            return Stream.get();
    return nullptr;
}
