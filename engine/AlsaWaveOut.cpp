// ALSA back end of the wave-out contract: device list, format checks and one streaming worker per open device.
#include "AlsaWaveOut.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "FmtPCM.h"

namespace {

using std::chrono::steady_clock;

constexpr uint32_t CallbackTypeMask = 0x00070000;
// The device queue is one short engine buffer long, so that a re-rendered buffer is heard soon; five periods
// leave the worker room for scheduling delays and for a notification that re-renders the whole ring.
constexpr unsigned PeriodMicroseconds = 10000;
constexpr unsigned BufferMicroseconds = 50000;
// Longest single wait on the device, so that a stop request is seen within this time.
constexpr int WaitMilliseconds = 50;
constexpr size_t NameBytes = sizeof(WAVEOUTCAPSA::szPname) - 1;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The device layer reports through results only; ALSA would otherwise print its errors.
void SilenceAlsa() { snd_lib_error_set_handler(IgnoreAlsaError); }

struct TPcmCloser {
    void operator()(snd_pcm_t* Pcm) const { snd_pcm_close(Pcm); }
};
using TPcm = std::unique_ptr<snd_pcm_t, TPcmCloser>;

// Plugin libraries (libjack without its server, for one) print straight to stderr, past ALSA's error handler.
// PCMs are opened on the window thread only, which prints nothing of its own meanwhile.
class TQuietStderr {
public:
    TQuietStderr()
    {
        std::fflush(stderr);
        const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Null < 0)
            return;
        Saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (Saved >= 0)
            dup2(Null, STDERR_FILENO);
        close(Null);
    }
    ~TQuietStderr()
    {
        if (Saved < 0)
            return;
        std::fflush(stderr);
        dup2(Saved, STDERR_FILENO);
        close(Saved);
    }
    TQuietStderr(const TQuietStderr&) = delete;
    TQuietStderr& operator=(const TQuietStderr&) = delete;

private:
    int Saved = -1;
};

// Non-blocking, so that neither a busy device nor a full buffer ever holds the caller.
int OpenPlayback(const std::string& PcmName, TPcm& Pcm)
{
    const TQuietStderr Quiet;
    snd_pcm_t* Opened = nullptr;
    const int Error = snd_pcm_open(&Opened, PcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    Pcm.reset(Error == 0 ? Opened : nullptr);
    return Error;
}

struct TSampleSpec {
    snd_pcm_format_t Format;
    unsigned Channels;
    unsigned Rate;        // frames per second
    unsigned FrameBytes;  // bytes of one interleaved frame
};

std::optional<snd_pcm_format_t> SampleFormatOf(unsigned Bits)
{
    switch (Bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return std::nullopt;
    }
}

bool IsPcmSubFormat(const WAVEFORMATEX& Format)
{
    if (Format.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX))
        return false;
    const auto& Extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(Format);
    return std::memcmp(&Extensible.SubFormat, &KSDATAFORMAT_SUBTYPE_PCM, sizeof(GUID)) == 0
           && Extensible.Samples.wValidBitsPerSample == Format.wBitsPerSample;
}

// Integer PCM in a plain or extensible descriptor whose sizes agree with each other; nothing else plays.
std::optional<TSampleSpec> SampleSpecOf(const WAVEFORMATEX* Format)
{
    if (!Format)
        return std::nullopt;
    const bool Pcm = Format->wFormatTag == WAVE_FORMAT_PCM
                     || (Format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && IsPcmSubFormat(*Format));
    const auto SampleFormat = SampleFormatOf(Format->wBitsPerSample);
    const unsigned FrameBytes = Format->nChannels * Format->wBitsPerSample / 8u;
    if (!Pcm || !SampleFormat || Format->nChannels == 0 || Format->nSamplesPerSec == 0
        || Format->nBlockAlign != FrameBytes || Format->nAvgBytesPerSec != Format->nSamplesPerSec * FrameBytes)
        return std::nullopt;
    return TSampleSpec{*SampleFormat, Format->nChannels, Format->nSamplesPerSec, FrameBytes};
}

// Narrows Params to what the PCM plays as it is: interleaved, this sample format and channel count, and the
// exact rate with ALSA's resampling off.
bool RestrictTo(snd_pcm_t* Pcm, snd_pcm_hw_params_t* Params, const TSampleSpec& Spec)
{
    return snd_pcm_hw_params_set_rate_resample(Pcm, Params, 0) == 0
           && snd_pcm_hw_params_set_access(Pcm, Params, SND_PCM_ACCESS_RW_INTERLEAVED) == 0
           && snd_pcm_hw_params_set_format(Pcm, Params, Spec.Format) == 0
           && snd_pcm_hw_params_set_channels(Pcm, Params, Spec.Channels) == 0
           && snd_pcm_hw_params_set_rate(Pcm, Params, Spec.Rate, 0) == 0;
}

bool Accepts(snd_pcm_t* Pcm, const TSampleSpec& Spec)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    return snd_pcm_hw_params_any(Pcm, Params) >= 0 && RestrictTo(Pcm, Params, Spec);
}

uint32_t StandardFormats(snd_pcm_t* Pcm)
{
    static constexpr int32_t StandardRates[] = {11025, 22050, 44100, 48000, 96000};
    uint32_t Mask = 0;
    for (const int32_t Rate : StandardRates)
        for (const int32_t Bits : {8, 16})
            for (const int32_t Channels : {1, 2}) {
                const TPCMFormat Mode{Bits, Rate, Channels};
                WAVEFORMATEXTENSIBLE Format;
                MakeWaveFormat(Format, Mode, 0);
                if (Accepts(Pcm, *SampleSpecOf(&Format.Format)))
                    Mask |= 1u << FormatCapsBit(Mode);
            }
    return Mask;
}

// Mono or stereo, the channel counts the program plays; 0 when the PCM tells none.
uint16_t PlayableChannels(snd_pcm_t* Pcm)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    unsigned Most = 0;
    if (snd_pcm_hw_params_any(Pcm, Params) < 0 || snd_pcm_hw_params_get_channels_max(Params, &Most) < 0)
        return 0;
    return static_cast<uint16_t>(std::min(Most, 2u));
}

WAVEOUTCAPSA CapsOf(const std::string& PcmName, snd_pcm_t* Pcm)
{
    WAVEOUTCAPSA Caps{};
    const std::string Shown = CutOnCharBoundary(PcmName, NameBytes);
    std::memcpy(Caps.szPname, Shown.data(), Shown.size());
    Caps.dwFormats = StandardFormats(Pcm);
    Caps.wChannels = PlayableChannels(Pcm);
    return Caps;
}

std::optional<std::string> HintValue(void* Hint, const char* Id)
{
    std::unique_ptr<char, decltype(&free)> Value(snd_device_name_get_hint(Hint, Id), free);
    return Value ? std::optional<std::string>(Value.get()) : std::nullopt;
}

// Names of the PCMs ALSA hints at for playback (no IOID means both directions), in hint order.
std::vector<std::string> PlaybackHints()
{
    SilenceAlsa();
    void** Hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &Hints) < 0)
        return {};
    std::vector<std::string> Names;
    for (void** Hint = Hints; *Hint; ++Hint) {
        const auto Name = HintValue(*Hint, "NAME");
        const auto Direction = HintValue(*Hint, "IOID");
        if (Name && (!Direction || *Direction == "Output"))
            Names.push_back(*Name);
    }
    snd_device_name_free_hint(Hints);
    return Names;
}

// Tries Change on a copy of Params and keeps it only when ALSA agrees, so a refused wish changes nothing.
template <typename TChange>
void TryRefine(snd_pcm_hw_params_t* Params, TChange Change)
{
    snd_pcm_hw_params_t* Trial;
    snd_pcm_hw_params_alloca(&Trial);
    snd_pcm_hw_params_copy(Trial, Params);
    if (Change(Trial) == 0)
        snd_pcm_hw_params_copy(Params, Trial);
}

struct TDeviceBuffer {
    snd_pcm_uframes_t BufferFrames;
    snd_pcm_uframes_t PeriodFrames;
};

std::optional<TDeviceBuffer> Configure(snd_pcm_t* Pcm, const TSampleSpec& Spec)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    if (snd_pcm_hw_params_any(Pcm, Params) < 0 || !RestrictTo(Pcm, Params, Spec))
        return std::nullopt;
    TryRefine(Params, [Pcm](snd_pcm_hw_params_t* Trial) {
        unsigned Period = PeriodMicroseconds;
        return snd_pcm_hw_params_set_period_time_near(Pcm, Trial, &Period, nullptr);
    });
    TryRefine(Params, [Pcm](snd_pcm_hw_params_t* Trial) {
        unsigned Buffer = BufferMicroseconds;
        return snd_pcm_hw_params_set_buffer_time_near(Pcm, Trial, &Buffer, nullptr);
    });
    TDeviceBuffer Sizes{};
    if (snd_pcm_hw_params(Pcm, Params) < 0 || snd_pcm_get_params(Pcm, &Sizes.BufferFrames, &Sizes.PeriodFrames) < 0
        || Sizes.PeriodFrames == 0)
        return std::nullopt;
    return Sizes;
}

MMRESULT OpenError(int Error) { return Error == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR; }

MMRESULT CheckHeader(const WAVEHDR* Header, uint32_t HeaderSize)
{
    if (!Header || HeaderSize < sizeof(WAVEHDR) || (!Header->lpData && Header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

std::string CutOnCharBoundary(std::string_view Text, size_t MaxBytes)
{
    if (Text.size() <= MaxBytes)
        return std::string(Text);
    size_t End = MaxBytes;
    // Text[End] is the first byte left out; a continuation byte there means its character would be split.
    while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
        --End;
    return std::string(Text.substr(0, End));
}

TPaceClock::TPaceClock(uint32_t Rate, int64_t BufferFrames, int64_t SlackFrames)
    : Rate(Rate), BufferFrames(BufferFrames), SlackFrames(SlackFrames)
{
}

void TPaceClock::Restart(TTime Now, int64_t Written)
{
    AnchorTime = Now;
    AnchorPlayed = Written;
}

void TPaceClock::DeviceFull(TTime Now, int64_t Written)
{
    AnchorTime = Now;
    AnchorPlayed = Written - BufferFrames;
}

TPaceClock::TTime TPaceClock::NextWrite(TTime Now, int64_t Written)
{
    // A device cannot have played more than it was given: it ran dry and starts again from now.
    if (PlayedAt(Now) > Written)
        Restart(Now, Written);
    const int64_t MustHavePlayed = Written - BufferFrames - SlackFrames;
    if (MustHavePlayed <= PlayedAt(Now))
        return Now;
    const std::chrono::duration<double> Wait((MustHavePlayed - AnchorPlayed) / Rate);
    return AnchorTime + std::chrono::duration_cast<steady_clock::duration>(Wait);
}

int64_t TPaceClock::PlayedAt(TTime Time) const
{
    return AnchorPlayed + static_cast<int64_t>(std::chrono::duration<double>(Time - AnchorTime).count() * Rate);
}

// One open PCM and the worker that writes its queued headers in order. Headers are linked through lpNext,
// so queueing allocates nothing.
class TAlsaStream {
public:
    TAlsaStream(TPcm Device, const TSampleSpec& Spec, const TDeviceBuffer& Sizes, TWaveOutProc Callback,
                DWORD_PTR Instance);
    ~TAlsaStream();
    TAlsaStream(const TAlsaStream&) = delete;
    TAlsaStream& operator=(const TAlsaStream&) = delete;

    HWAVEOUT Handle() { return reinterpret_cast<HWAVEOUT>(this); }
    MMRESULT Queue(WAVEHDR& Header);
    MMRESULT Reset();
    // Succeeds when nothing is queued; the worker ends then and the device may be released.
    MMRESULT PrepareClose();
    uint64_t Xruns() const { return XrunCount.load(std::memory_order_relaxed); }

private:
    enum class TOutcome { Written, Stopped, Failed };

    bool OnWorkerThread() const { return std::this_thread::get_id() == Worker.get_id(); }
    void Run();
    TOutcome WriteHeader(const WAVEHDR& Header);
    TOutcome WriteFrames(const char* Data, snd_pcm_uframes_t Frames);
    int WaitForRoom();
    bool Recover(int Error);
    bool PaceWrite();
    void Finish(WAVEHDR& Header, TOutcome Outcome, std::unique_lock<std::mutex>& Held);
    WAVEHDR* TakeQueue();
    void Notify(WAVEHDR& Header);

    const TPcm Pcm;
    const TSampleSpec Spec;
    const snd_pcm_uframes_t PeriodFrames;
    const TWaveOutProc Callback;
    const DWORD_PTR Instance;

    std::mutex Lock;
    std::condition_variable Wake;  // the worker: a header came, a stop was asked for
    std::condition_variable Idle;  // a stop in progress: the worker put its header down
    WAVEHDR* Head = nullptr;       // the header being written, then those behind it
    WAVEHDR* Tail = nullptr;
    bool Writing = false;          // the worker is writing Head
    bool Notifying = false;        // the worker is inside the callback
    bool Failed = false;           // the device refused a write; it takes no more
    bool Closing = false;
    std::atomic<bool> Stopping{false};  // read by the worker between writes without the lock

    // Worker side; Reset touches them only while the worker is parked.
    TPaceClock Clock;
    int64_t Written = 0;  // frames handed to ALSA since the device was opened
    std::atomic<uint64_t> XrunCount{0};

    std::thread Worker;  // started last, once everything above is set
};

TAlsaStream::TAlsaStream(TPcm Device, const TSampleSpec& Spec, const TDeviceBuffer& Sizes, TWaveOutProc Callback,
                         DWORD_PTR Instance)
    : Pcm(std::move(Device)), Spec(Spec), PeriodFrames(Sizes.PeriodFrames), Callback(Callback), Instance(Instance),
      Clock(Spec.Rate, static_cast<int64_t>(Sizes.BufferFrames), static_cast<int64_t>(Sizes.PeriodFrames)),
      Worker(&TAlsaStream::Run, this)
{
}

// Stop order: flag, drop, wake and join the worker; the PCM closes last, with the members.
TAlsaStream::~TAlsaStream()
{
    {
        std::lock_guard Held(Lock);
        Closing = true;
        Stopping = true;
    }
    snd_pcm_drop(Pcm.get());
    Wake.notify_all();
    Worker.join();
}

MMRESULT TAlsaStream::Queue(WAVEHDR& Header)
{
    std::lock_guard Held(Lock);
    if (Failed)
        return MMSYSERR_ERROR;
    if (!(Header.dwFlags & WHDR_PREPARED) || Header.dwBufferLength % Spec.FrameBytes != 0)
        return MMSYSERR_INVALPARAM;
    if (Header.dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    Header.dwFlags = (Header.dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    Header.lpNext = nullptr;
    (Tail ? Tail->lpNext : Head) = &Header;
    Tail = &Header;
    Wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaStream::Reset()
{
    if (OnWorkerThread())
        return MMSYSERR_ERROR;  // would wait for its own notification to end
    {
        std::lock_guard Held(Lock);
        Stopping = true;
    }
    snd_pcm_drop(Pcm.get());
    Wake.notify_all();
    WAVEHDR* HandedBack;
    {
        std::unique_lock Held(Lock);
        Idle.wait(Held, [this] { return !Writing && !Notifying; });
        HandedBack = TakeQueue();
        // Ready for the next write; on a lost device that write fails and says so.
        snd_pcm_prepare(Pcm.get());
        Clock.Restart(steady_clock::now(), Written);
        Stopping = false;
    }
    while (HandedBack) {
        WAVEHDR* Next = HandedBack->lpNext;
        HandedBack->dwFlags = (HandedBack->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Notify(*HandedBack);
        HandedBack = Next;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaStream::PrepareClose()
{
    if (OnWorkerThread())
        return MMSYSERR_ERROR;  // cannot join itself
    std::unique_lock Held(Lock);
    Idle.wait(Held, [this] { return !Notifying; });
    return Head ? WAVERR_STILLPLAYING : MMSYSERR_NOERROR;
}

WAVEHDR* TAlsaStream::TakeQueue()
{
    WAVEHDR* Taken = Head;
    Head = Tail = nullptr;
    return Taken;
}

void TAlsaStream::Notify(WAVEHDR& Header)
{
    if (Callback)
        Callback(Handle(), WOM_DONE, Instance, reinterpret_cast<DWORD_PTR>(&Header), 0);
}

void TAlsaStream::Run()
{
    std::unique_lock Held(Lock);
    for (;;) {
        Wake.wait(Held, [this] { return Closing || (Head && !Stopping && !Failed); });
        if (Closing)
            return;
        WAVEHDR& Header = *Head;
        Writing = true;
        Held.unlock();
        const TOutcome Outcome = WriteHeader(Header);
        Held.lock();
        Writing = false;
        Finish(Header, Outcome, Held);
        Idle.notify_all();
    }
}

// Head leaves the queue once written in full, and is handed back outside the lock, so that the callback may
// queue again. A failed header drops out without notice; a stopped one stays for the reset to hand back.
void TAlsaStream::Finish(WAVEHDR& Header, TOutcome Outcome, std::unique_lock<std::mutex>& Held)
{
    if (Outcome == TOutcome::Stopped)
        return;
    Head = Header.lpNext;
    if (!Head)
        Tail = nullptr;
    Header.dwFlags &= ~WHDR_INQUEUE;
    if (Outcome == TOutcome::Failed) {
        Failed = true;
        return;
    }
    Header.dwFlags |= WHDR_DONE;
    Notifying = true;
    Held.unlock();
    Notify(Header);
    Held.lock();
    Notifying = false;
}

TAlsaStream::TOutcome TAlsaStream::WriteHeader(const WAVEHDR& Header)
{
    return WriteFrames(Header.lpData, Header.dwBufferLength / Spec.FrameBytes);
}

// Writes in pieces of one period at most, so that the stop flag is looked at often.
TAlsaStream::TOutcome TAlsaStream::WriteFrames(const char* Data, snd_pcm_uframes_t Frames)
{
    while (Frames > 0) {
        if (!PaceWrite())
            return TOutcome::Stopped;
        const snd_pcm_uframes_t Piece = std::min(Frames, PeriodFrames);
        const snd_pcm_sframes_t Done = snd_pcm_writei(Pcm.get(), Data, Piece);
        if (Stopping)
            return TOutcome::Stopped;
        if (Done > 0) {
            Data += Done * Spec.FrameBytes;
            Frames -= Done;
            Written += Done;
        }
        int Error = Done < 0 ? static_cast<int>(Done) : 0;
        if (Error == -EAGAIN || (Done >= 0 && static_cast<snd_pcm_uframes_t>(Done) < Piece))
            Error = WaitForRoom();
        if (Error < 0 && !Stopping && !Recover(Error))
            return TOutcome::Failed;
    }
    return TOutcome::Written;
}

// The device is full: it sets the pace now. Waits in bounded steps, so that a stop is never missed for long.
int TAlsaStream::WaitForRoom()
{
    Clock.DeviceFull(steady_clock::now(), Written);
    const int Ready = snd_pcm_wait(Pcm.get(), WaitMilliseconds);
    return Ready < 0 ? Ready : 0;
}

// The one place that gets playback going again after an underrun or a suspend; other errors are final.
bool TAlsaStream::Recover(int Error)
{
    if ((Error != -EPIPE && Error != -ESTRPIPE) || snd_pcm_recover(Pcm.get(), Error, 1) < 0)
        return false;
    XrunCount.fetch_add(1, std::memory_order_relaxed);
    Clock.Restart(steady_clock::now(), Written);
    return true;
}

// Sleeps until the clock lets the next piece go; false when a stop came meanwhile.
bool TAlsaStream::PaceWrite()
{
    const auto Due = Clock.NextWrite(steady_clock::now(), Written);
    std::unique_lock Held(Lock);
    return !Wake.wait_until(Held, Due, [this] { return Stopping.load(); });
}

TAlsaWaveOut::TAlsaWaveOut() : TAlsaWaveOut(PlaybackHints()) {}

TAlsaWaveOut::TAlsaWaveOut(const std::vector<std::string>& PcmNames)
{
    SilenceAlsa();
    for (const std::string& Name : PcmNames) {
        TPcm Pcm;
        if (OpenPlayback(Name, Pcm) == 0)
            Devices.push_back({Name, CapsOf(Name, Pcm.get())});
    }
}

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
    if (const int Error = OpenPlayback(Devices[DeviceID].PcmName, Pcm))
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
        const auto Found = std::find_if(Streams.begin(), Streams.end(),
                                        [Stream](const auto& Open) { return Open.get() == Stream; });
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
