// The streaming worker of an open ALSA PCM: writes queued headers in order, recovers from underruns and
// suspends, paces PCMs that take data faster than real time, and hands each played header back.
#include "AlsaStream.h"

#include <algorithm>
#include <cerrno>

namespace {

using std::chrono::steady_clock;

// The device queue is one short engine buffer long, so that a re-rendered buffer is heard soon; five periods
// leave the worker room for scheduling delays and for a notification that re-renders the whole ring.
constexpr unsigned PeriodMicroseconds = 10000;
constexpr unsigned BufferMicroseconds = 50000;
// Longest single wait on the device, so that a stop request is seen within this time.
constexpr int WaitMilliseconds = 50;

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

}  // namespace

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
// queue again. A failed header drops out without notice but for the device's loss; a stopped one stays for the
// reset to hand back.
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
        ReportLoss(Held);
        return;
    }
    Header.dwFlags |= WHDR_DONE;
    Notifying = true;
    Held.unlock();
    Notify(Header);
    Held.lock();
    Notifying = false;
}

// The device takes no more: the engine hears it once, outside the lock as with a played header.
void TAlsaStream::ReportLoss(std::unique_lock<std::mutex>& Held)
{
    Notifying = true;
    Held.unlock();
    if (Callback)
        Callback(Handle(), WOM_DEVICELOST, Instance, 0, 0);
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

