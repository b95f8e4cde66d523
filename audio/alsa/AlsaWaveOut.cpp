// ALSA back end of the wave-out contract: the device list and one streaming worker per open device.
#include "AlsaWaveOut.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AlsaDevices.h"
#include "AlsaStream.h"

namespace {

constexpr uint32_t CallbackTypeMask = 0x00070000;

MMRESULT OpenError(int Error) { return Error == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR; }

std::vector<TWaveOutDevice> WithoutDescriptions(const std::vector<std::string>& PcmNames)
{
    std::vector<TWaveOutDevice> Devices;
    for (const std::string& Name : PcmNames)
        Devices.push_back({Name, ""});
    return Devices;
}

MMRESULT CheckHeader(const WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Header || HeaderSize < sizeof(WAVEHDR) || (!Header->lpData && Header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

TAlsaWaveOut::TAlsaWaveOut() { Rescan(); }

TAlsaWaveOut::TAlsaWaveOut(const std::vector<std::string>& PcmNames) : GivenPcms(PcmNames) { Rescan(); }

TAlsaWaveOut::~TAlsaWaveOut() = default;

uint32_t TAlsaWaveOut::GetNumDevs() { return static_cast<uint32_t>(Devices.size()); }

MMRESULT TAlsaWaveOut::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    if (!Caps)
        return MMSYSERR_INVALPARAM;
    std::memcpy(Caps, &Devices[DeviceID].Caps, std::min<size_t>(CapsSize, sizeof(WAVEOUTCAPSA)));
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaWaveOut::GetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    Device = Devices[DeviceID].Pcm;
    return MMSYSERR_NOERROR;
}

// A busy PCM is listed without asking it anything more, so that the list never waits for it and keeps it while
// another program holds it.
void TAlsaWaveOut::Rescan()
{
    SilenceAlsa();
    Devices.clear();
    for (const TWaveOutDevice& Candidate : GivenPcms ? WithoutDescriptions(*GivenPcms) : PlaybackHints()) {
        TPcm Pcm;
        const int Error = OpenPlayback(Candidate.Name, Pcm);
        if (Error == 0 || Error == -EBUSY)
            Devices.push_back({Candidate, CapsOf(Candidate.Name, Pcm.get())});
    }
}

MMRESULT TAlsaWaveOut::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                            DWORD_PTR Instance, uint32_t Flags)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    const auto Spec = SampleSpecOf(Format);
    if (!Spec)
        return WAVERR_BADFORMAT;
    const uint32_t CallbackType = Flags & CallbackTypeMask;
    if (!(Flags & WAVE_FORMAT_QUERY) && (!Handle || (CallbackType != 0 && CallbackType != CALLBACK_FUNCTION)))
        return MMSYSERR_INVALPARAM;
    TPcm Pcm;
    if (const int Error = OpenPlayback(Devices[DeviceID].Pcm.Name, Pcm))
        return OpenError(Error);
    if (Flags & WAVE_FORMAT_QUERY)
        return Accepts(Pcm.get(), *Spec) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
    const auto Sizes = Configure(Pcm.get(), *Spec);
    if (!Sizes)
        return WAVERR_BADFORMAT;
    const auto Proc = CallbackType == CALLBACK_FUNCTION ? reinterpret_cast<TWaveOutProc>(Callback) : nullptr;
    auto Stream = std::make_unique<TAlsaStream>(std::move(Pcm), *Spec, *Sizes, Proc, Instance);
    *Handle = Stream->Handle();
    std::lock_guard Held(StreamsLock);
    Streams.push_back(std::move(Stream));
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaWaveOut::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Find(Handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header, HeaderSize))
        return Bad;
    Header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaWaveOut::Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    TAlsaStream* Stream = Find(Handle);
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header, HeaderSize))
        return Bad;
    return Stream->Queue(*Header);
}

MMRESULT TAlsaWaveOut::Reset(HWAVEOUT Handle)
{
    TAlsaStream* Stream = Find(Handle);
    return Stream ? Stream->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT TAlsaWaveOut::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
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

MMRESULT TAlsaWaveOut::Close(HWAVEOUT Handle)
{
    TAlsaStream* Stream = Find(Handle);
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Busy = Stream->PrepareClose())
        return Busy;
    std::unique_ptr<TAlsaStream> Closed;
    {
        std::lock_guard Held(StreamsLock);
        const auto Found =
            std::find_if(Streams.begin(), Streams.end(), [Stream](const auto& Open) { return Open.get() == Stream; });
        Closed = std::move(*Found);
        Streams.erase(Found);
    }
    return MMSYSERR_NOERROR;  // Closed joins the worker and closes the PCM as it goes
}

uint64_t TAlsaWaveOut::Xruns(HWAVEOUT Handle)
{
    const TAlsaStream* Stream = Find(Handle);
    return Stream ? Stream->Xruns() : 0;
}

TAlsaStream* TAlsaWaveOut::Find(HWAVEOUT Handle)
{
    std::lock_guard Held(StreamsLock);
    for (const auto& Stream : Streams)
        if (Stream->Handle() == Handle)
            return Stream.get();
    return nullptr;
}
