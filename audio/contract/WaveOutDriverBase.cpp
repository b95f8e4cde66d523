// The driver base: the checks every back end needs, done once, and the device list it keeps for them.
#include "WaveOutDriverBase.h"

#include <algorithm>
#include <cstring>

#include "HeaderQueue.h"

namespace {

// Only these bits of the open flags choose the callback type; they are compared with 0 and
// CALLBACK_FUNCTION.
constexpr uint32_t CallbackTypeMask = 0x00070000;

bool IsPcmSubFormat(const WAVEFORMATEX& Format)
{
    // cbSize must cover the extensible extension before Format is read as WAVEFORMATEXTENSIBLE.
    if (Format.cbSize < ExtensibleExtensionBytes)
        return false;
    const auto& Extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(Format);
    // Only the PCM sub-format with every container bit valid passes; 20 valid bits in a 24-bit
    // sample are refused.
    return std::memcmp(&Extensible.SubFormat, &KSDATAFORMAT_SUBTYPE_PCM, sizeof(GUID)) == 0
           && Extensible.Samples.wValidBitsPerSample == Format.wBitsPerSample;
}

bool IsSampleSize(uint16_t Bits) { return Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32; }

MMRESULT CheckHeader(const WAVEHDR* Header)
{
    // Null data passes only for a zero-length buffer.
    if (!Header || (!Header->lpData && Header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

std::optional<TPcmSpec> PcmSpecOf(const WAVEFORMATEX* Format)
{
    if (!Format)
        return std::nullopt;
    const bool Pcm = Format->wFormatTag == WAVE_FORMAT_PCM
                     || (Format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && IsPcmSubFormat(*Format));
    // Bytes per frame from channels and sample size: 2 channels of 16 bits give 4.
    const uint32_t FrameBytes = Format->nChannels * Format->wBitsPerSample / 8u;
    // The block and byte-rate fields must agree with that: at 44100 Hz with 4-byte frames, only
    // nBlockAlign 4 and nAvgBytesPerSec 176400 pass. Any sample size but 8, 16, 24 or 32 bits, and
    // zero channels or rate, are refused too.
    if (!Pcm || !IsSampleSize(Format->wBitsPerSample) || Format->nChannels == 0 || Format->nSamplesPerSec == 0
        || Format->nBlockAlign != FrameBytes || Format->nAvgBytesPerSec != Format->nSamplesPerSec * FrameBytes)
        return std::nullopt;
    return TPcmSpec{Format->wBitsPerSample, Format->nChannels, Format->nSamplesPerSec, FrameBytes};
}

WAVEOUTCAPSA MakeCaps(std::string_view WholeName, uint32_t Formats, uint16_t Channels, uint32_t Support)
{
    // Zero-filled, so the bytes of szPname after the copied name are zero.
    WAVEOUTCAPSA Caps{};
    const std::string Shown = CapsName(WholeName);
    std::memcpy(Caps.szPname, Shown.data(), Shown.size());
    Caps.dwFormats = Formats;
    Caps.wChannels = Channels;
    Caps.dwSupport = Support;
    return Caps;
}

MMRESULT AdmitHeader(WAVEHDR& Header)
{
    // A header must be prepared before it is queued, and one already queued is refused, so it is
    // never linked twice.
    if (!(Header.dwFlags & WHDR_PREPARED))
        return MMSYSERR_INVALPARAM;
    if (Header.dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // DONE is cleared and lpNext reset, so the header enters as the tail of the chain.
    Header.dwFlags = (Header.dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    Header.lpNext = nullptr;
    return MMSYSERR_NOERROR;
}

// Back with the caller: no longer queued, and marked done.
void MarkHandedBack(WAVEHDR& Header) { Header.dwFlags = (Header.dwFlags & ~WHDR_INQUEUE) | WHDR_DONE; }

TWaveOutDriverBase::~TWaveOutDriverBase() = default;

uint32_t TWaveOutDriverBase::GetNumDevs() { return static_cast<uint32_t>(Devices.size()); }

MMRESULT TWaveOutDriverBase::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps)
{
    // An ID indexes the list from the latest Rescan.
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    if (!Caps)
        return MMSYSERR_INVALPARAM;
    *Caps = Devices[DeviceID].Caps;
    return MMSYSERR_NOERROR;
}

MMRESULT TWaveOutDriverBase::GetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    Device = Devices[DeviceID].Device;
    return MMSYSERR_NOERROR;
}

// Replaces the whole list, so an ID taken before may name another device after.
void TWaveOutDriverBase::Rescan() { Devices = ListDevices(); }

MMRESULT TWaveOutDriverBase::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format,
                                  TWaveOutProc Callback, void* Context, uint32_t Flags)
{
    if (DeviceID >= Devices.size())
        return MMSYSERR_BADDEVICEID;
    const auto Spec = PcmSpecOf(Format);
    if (!Spec)
        return WAVERR_BADFORMAT;
    // A format query stops here, before the handle and callback checks, so Handle may be null for
    // it.
    if (Flags & WAVE_FORMAT_QUERY)
        return Query(Devices[DeviceID], *Spec, Flags);
    const uint32_t CallbackType = Flags & CallbackTypeMask;
    if (!Handle || (CallbackType != 0 && CallbackType != CALLBACK_FUNCTION))
        return MMSYSERR_INVALPARAM;
    // With no callback type Proc stays null, and Open and Close send no WOM_OPEN or WOM_CLOSE.
    const TNotifyTarget Target{CallbackType == CALLBACK_FUNCTION ? Callback : nullptr, Context};
    std::unique_ptr<TWaveOutStream> Stream;
    if (const MMRESULT Error = OpenStream(Devices[DeviceID], *Spec, Flags, Target, Stream))
        return Error;
    *Handle = Stream.get();
    {
        std::lock_guard Held(StreamsLock);
        // Listed before WOM_OPEN, so the routine may already use the handle with the other calls;
        // the handle is the stream's address, which FindOpen compares.
        Streams.push_back({std::move(Stream), Spec->FrameBytes, Target});
    }
    if (Target.Proc)
        Target.Proc(*Handle, WOM_OPEN, Target.Context, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT TWaveOutDriverBase::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    if (!Find(Handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header))
        return Bad;
    Header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TWaveOutDriverBase::Write(HWAVEOUT Handle, WAVEHDR* Header)
{
    uint32_t FrameBytes;
    TWaveOutStream* Stream;
    {
        std::lock_guard Held(StreamsLock);
        const TOpenStream* Open = FindOpen(Handle);
        if (!Open)
            return MMSYSERR_INVALHANDLE;
        // The frame size and stream are copied under the lock, and the lock is released before
        // Queue, so Write does not hold StreamsLock while the stream queues.
        FrameBytes = Open->FrameBytes;
        Stream = Open->Stream.get();
    }
    if (const MMRESULT Bad = CheckHeader(Header))
        return Bad;
    // Buffers must hold whole frames: with 4-byte frames, 4098 bytes are refused.
    if (Header->dwBufferLength % FrameBytes != 0)
        return MMSYSERR_INVALPARAM;
    return Stream->Queue(*Header);
}

MMRESULT TWaveOutDriverBase::Reset(HWAVEOUT Handle)
{
    TWaveOutStream* Stream = Find(Handle);
    return Stream ? Stream->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT TWaveOutDriverBase::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header)
{
    if (!Find(Handle))
        return MMSYSERR_INVALHANDLE;
    if (const MMRESULT Bad = CheckHeader(Header))
        return Bad;
    // A header still queued cannot be unprepared.
    if (Header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    Header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TWaveOutDriverBase::Close(HWAVEOUT Handle)
{
    TWaveOutStream* Stream = Find(Handle);
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    // A nonzero answer leaves the stream open and listed.
    if (const MMRESULT Busy = Stream->PrepareClose())
        return Busy;
    TOpenStream Closed;
    {
        std::lock_guard Held(StreamsLock);
        const auto Found = std::find_if(Streams.begin(), Streams.end(),
                                        [Stream](const TOpenStream& Open) { return Open.Stream.get() == Stream; });
        // The entry leaves the list under the lock, but the stream is destroyed only after the
        // lock is released.
        Closed = std::move(*Found);
        Streams.erase(Found);
    }
    Closed.Stream.reset();  // joins the stream's worker and releases the device
    // WOM_CLOSE comes after the stream is gone, carrying only the handle value.
    if (Closed.Target.Proc)
        Closed.Target.Proc(Handle, WOM_CLOSE, Closed.Target.Context, nullptr);
    return MMSYSERR_NOERROR;
}

void TWaveOutDriverBase::SetStreamTitle(std::string_view Value)
{
    std::lock_guard Lock(TitleLock);
    Title = Value;
}

std::string TWaveOutDriverBase::StreamTitle() const
{
    std::lock_guard Lock(TitleLock);
    return Title;
}

uint64_t TWaveOutDriverBase::Underruns(HWAVEOUT Handle)
{
    // Streams that aren't TQueuedStream, and unknown handles, report 0.
    const auto* Stream = dynamic_cast<const TQueuedStream*>(Find(Handle));
    return Stream ? Stream->Underruns() : 0;
}

TWaveOutStream* TWaveOutDriverBase::Find(HWAVEOUT Handle)
{
    std::lock_guard Held(StreamsLock);
    const TOpenStream* Open = FindOpen(Handle);
    return Open ? Open->Stream.get() : nullptr;
}

// The caller must hold StreamsLock; Find and Write take it around this.
const TWaveOutDriverBase::TOpenStream* TWaveOutDriverBase::FindOpen(HWAVEOUT Handle)
{
    for (const TOpenStream& Open : Streams)
        if (Open.Stream.get() == Handle)
            return &Open;
    return nullptr;
}
