// The streaming worker of an open ALSA PCM: writes queued headers in order, recovers from underruns and
// suspends, paces PCMs that take data faster than real time, and hands each played header back.
#include "AlsaStream.h"

#include <algorithm>
#include <cerrno>

namespace {

using std::chrono::steady_clock;

// The device buffer is at most one engine buffer (50 ms at the shortest latency), so that a re-rendered buffer
// is heard from the next engine buffer on, plus what a sound server holds beyond it. Each period costs a
// wake-up of the worker (avail_min is one period), and through a sound-server plugin about three (the plugin's
// thread takes the server's request, the worker writes, the plugin's thread sends); longer buffers would wake less
// but be heard that much later (docs/PERFORMANCE.md has the figures). So as few periods as the PCM takes in the
// 50 ms: a card (`hw`, `plughw`) needs two to play safely (25 ms each: while one plays the other is refilled); a
// plugin PCM may take one (ALSA's null: one 50 ms period), and the pulse plugin takes no fewer than three.
constexpr unsigned BufferMicroseconds = 50000;
constexpr unsigned CardPeriods = 2;
constexpr unsigned PluginPeriods = 1;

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

// A sound card plays the PCM: a hardware PCM itself, or a plugin chain that ends at a card, which ALSA reports
// through the card of the PCM's info (a sound-server or null plugin has none).
bool PlaysOnCard(snd_pcm_t* Pcm)
{
    if (snd_pcm_type(Pcm) == SND_PCM_TYPE_HW)
        return true;
    snd_pcm_info_t* Info;
    snd_pcm_info_alloca(&Info);
    return snd_pcm_info(Pcm, Info) == 0 && snd_pcm_info_get_card(Info) >= 0;
}

// The worker wakes when a period has room, and a stopped device starts once the first period is queued.
bool SetWakeAndStart(snd_pcm_t* Pcm, snd_pcm_uframes_t PeriodFrames)
{
    snd_pcm_sw_params_t* Params;
    snd_pcm_sw_params_alloca(&Params);
    return snd_pcm_sw_params_current(Pcm, Params) == 0
           && snd_pcm_sw_params_set_avail_min(Pcm, Params, PeriodFrames) == 0
           && snd_pcm_sw_params_set_start_threshold(Pcm, Params, PeriodFrames) == 0
           && snd_pcm_sw_params(Pcm, Params) == 0;
}

// What an error condition on the PCM's descriptors means: an underrun or a suspend is recovered, the rest is final.
int ErrorOfState(snd_pcm_t* Pcm)
{
    switch (snd_pcm_state(Pcm)) {
    case SND_PCM_STATE_XRUN: return -EPIPE;
    case SND_PCM_STATE_SUSPENDED: return -ESTRPIPE;
    default: return -EIO;
    }
}

// The wake-up descriptor first, then room for the PCM's own, which are read anew before each wait.
std::vector<pollfd> PollSetFor(snd_pcm_t* Pcm, const TWakeUp& WakeUp)
{
    std::vector<pollfd> Set(1 + std::max(snd_pcm_poll_descriptors_count(Pcm), 0));
    Set[0] = {WakeUp.Descriptor(), POLLIN, 0};
    return Set;
}

// A wait as ppoll takes it.
timespec TimespecOf(steady_clock::duration Wait)
{
    const auto Seconds = std::chrono::floor<std::chrono::seconds>(Wait);
    return {static_cast<time_t>(Seconds.count()), static_cast<long>(std::chrono::nanoseconds(Wait - Seconds).count())};
}

}  // namespace

std::optional<TDeviceBuffer> Configure(snd_pcm_t* Pcm, const TSampleSpec& Spec)
{
    snd_pcm_hw_params_t* Params;
    snd_pcm_hw_params_alloca(&Params);
    if (snd_pcm_hw_params_any(Pcm, Params) < 0 || !RestrictTo(Pcm, Params, Spec))
        return std::nullopt;
    const snd_pcm_uframes_t Buffer = static_cast<uint64_t>(Spec.Rate) * BufferMicroseconds / 1000000;
    const unsigned Periods = PlaysOnCard(Pcm) ? CardPeriods : PluginPeriods;
    TryRefine(Params, [Pcm, Buffer](snd_pcm_hw_params_t* Trial) {
        snd_pcm_uframes_t Most = Buffer;
        return snd_pcm_hw_params_set_buffer_size_max(Pcm, Trial, &Most);
    });
    TryRefine(Params, [Pcm, Periods](snd_pcm_hw_params_t* Trial) {
        unsigned Least = Periods;
        return snd_pcm_hw_params_set_periods_min(Pcm, Trial, &Least, nullptr);
    });
    TryRefine(Params, [Pcm, Periods](snd_pcm_hw_params_t* Trial) {
        unsigned Near = Periods;
        return snd_pcm_hw_params_set_periods_near(Pcm, Trial, &Near, nullptr);
    });
    TryRefine(Params, [Pcm, Buffer](snd_pcm_hw_params_t* Trial) {
        snd_pcm_uframes_t Near = Buffer;
        return snd_pcm_hw_params_set_buffer_size_near(Pcm, Trial, &Near);
    });
    TDeviceBuffer Sizes{};
    if (snd_pcm_hw_params(Pcm, Params) < 0 || snd_pcm_get_params(Pcm, &Sizes.BufferFrames, &Sizes.PeriodFrames) < 0
        || Sizes.PeriodFrames == 0 || !SetWakeAndStart(Pcm, Sizes.PeriodFrames))
        return std::nullopt;
    return Sizes;
}

TAlsaStream::TAlsaStream(TPcm Device, const TSampleSpec& Spec, const TDeviceBuffer& Sizes, const TNotifyTarget& Target)
    : TQueuedStream(Target), Pcm(std::move(Device)), Spec(Spec), PeriodFrames(Sizes.PeriodFrames),
      PollSet(PollSetFor(Pcm.get(), Headers.WakeUp())),
      Clock(Spec.Rate, static_cast<int64_t>(Sizes.BufferFrames), static_cast<int64_t>(Sizes.PeriodFrames)),
      Worker(&TAlsaStream::Run, this)
{
}

// Stop order: flag, wake and join the worker, which drops what the device holds on its way out; the PCM closes
// last, with the members.
TAlsaStream::~TAlsaStream()
{
    {
        std::lock_guard Held(Lock);
        Closing = true;
        Stopping = true;
    }
    Headers.WakeUp().Ring();
    Worker.join();
}

MMRESULT TAlsaStream::Reset()
{
    if (OnWorkerThread())
        return MMSYSERR_ERROR;  // would wait for its own notification to end
    WAVEHDR* HandedBack;
    {
        std::unique_lock Held(Lock);
        Stopping = true;
        DropWanted = Headers.WakeUp().Valid();  // a worker that nothing could wake never wrote
        Headers.WakeUp().Ring();
        Idle.wait(Held, [this] { return !DropWanted && !Writing && !Notifying; });
        HandedBack = Headers.TakeAll();
        Stopping = false;
    }
    HandBack(HandedBack);
    return MMSYSERR_NOERROR;
}

MMRESULT TAlsaStream::PrepareClose()
{
    if (OnWorkerThread())
        return MMSYSERR_ERROR;  // cannot join itself
    std::unique_lock Held(Lock);
    Idle.wait(Held, [this] { return !Notifying; });
    return Headers.Empty() ? MMSYSERR_NOERROR : WAVERR_STILLPLAYING;
}

void TAlsaStream::Run()
{
    if (!Headers.WakeUp().Valid()) {
        Headers.MarkLost();  // nothing could wake the worker: the stream takes no header
        return;
    }
    std::unique_lock Held(Lock);
    while (!Closing) {
        if (DropWanted) {
            Drop(Held);
            continue;
        }
        const TUnwritten Piece = Stopping ? TUnwritten{} : Headers.Front();
        if (!Piece.Data) {
            Park(Held);
            continue;
        }
        Writing = true;
        Held.unlock();
        const TOutcome Outcome = WriteFrames(Piece.Data, Piece.Bytes / Spec.FrameBytes);
        Held.lock();
        Writing = false;
        Finish(Piece, Outcome, Held);
        Idle.notify_all();
    }
    Held.unlock();
    snd_pcm_drop(Pcm.get());
}

// Nothing to write, or a stop: sleeps until rung for a header, a stop or the close.
void TAlsaStream::Park(std::unique_lock<std::mutex>& Held)
{
    Headers.SetWaiting(true);
    Held.unlock();
    Sleep(0, nullptr);
    Held.lock();
    Headers.SetWaiting(false);
}

// A reset's request: what the device holds goes, and the PCM is ready for the next write (on a lost device that
// write fails and says so).
void TAlsaStream::Drop(std::unique_lock<std::mutex>& Held)
{
    Held.unlock();
    snd_pcm_drop(Pcm.get());
    snd_pcm_prepare(Pcm.get());
    Clock.Restart(steady_clock::now(), Written);
    Held.lock();
    DropWanted = false;
    Idle.notify_all();
}

// The front header leaves the queue once written in full, and is handed back outside the lock, so that the callback
// may queue again. A stopped header, and one the device failed on, stay for the reset to hand back, so that every
// header comes back once; a failure is the device's loss.
void TAlsaStream::Finish(const TUnwritten& Piece, TOutcome Outcome, std::unique_lock<std::mutex>& Held)
{
    if (Outcome == TOutcome::Stopped)
        return;
    if (Outcome == TOutcome::Failed) {
        NotifyOutsideLock(Held, nullptr);
        return;
    }
    NotifyOutsideLock(Held, Headers.Advance(Piece.Bytes));
}

// Hands Finished back, or tells of the loss when there is none; Notifying meanwhile, so that a reset waits for it.
void TAlsaStream::NotifyOutsideLock(std::unique_lock<std::mutex>& Held, WAVEHDR* Finished)
{
    Notifying = true;
    Held.unlock();
    if (Finished)
        HandBack(Finished);
    else
        ReportLoss();
    Held.lock();
    Notifying = false;
}

// Fills the device as far as it has room, in pieces of one period at most, and sleeps while it is full.
TAlsaStream::TOutcome TAlsaStream::WriteFrames(const char* Data, snd_pcm_uframes_t Frames)
{
    while (Frames > 0) {
        if (Stopping)
            return TOutcome::Stopped;
        const snd_pcm_sframes_t Room = snd_pcm_avail_update(Pcm.get());
        int Error = Room < 0 ? static_cast<int>(Room) : 0;
        if (Room == 0)
            Error = WaitForRoom();
        else if (Room > 0)
            Error = WritePiece(Data, Frames, static_cast<snd_pcm_uframes_t>(Room));
        if (Error < 0 && !Stopping && !Recover(Error))
            return TOutcome::Failed;
    }
    return TOutcome::Written;
}

// Writes what fits of one period, once the clock lets it go; 0, or the error of the write.
int TAlsaStream::WritePiece(const char*& Data, snd_pcm_uframes_t& Frames, snd_pcm_uframes_t Room)
{
    const snd_pcm_uframes_t Piece = std::min({Frames, PeriodFrames, Room});
    if (!PaceWrite(Piece))
        return 0;  // stopped meanwhile
    const snd_pcm_sframes_t Done = snd_pcm_writei(Pcm.get(), Data, Piece);
    if (Done == -EAGAIN)
        return WaitForRoom();
    if (Done < 0)
        return static_cast<int>(Done);
    Data += Done * Spec.FrameBytes;
    Frames -= Done;
    Written += Done;
    return 0;
}

// The device is full: it sets the pace now. Sleeps until it has room for a period (its avail_min) or the stream
// is rung; 0, or what went wrong with the device.
int TAlsaStream::WaitForRoom()
{
    Clock.DeviceFull(steady_clock::now(), Written);
    const int Count = snd_pcm_poll_descriptors(Pcm.get(), &PollSet[1], static_cast<unsigned>(PollSet.size() - 1));
    if (Count < 0)
        return Count;
    Sleep(static_cast<nfds_t>(Count), nullptr);
    unsigned short Events = 0;
    const int Error = snd_pcm_poll_descriptors_revents(Pcm.get(), &PollSet[1], static_cast<unsigned>(Count), &Events);
    if (Error < 0)
        return Error;
    return Events & (POLLERR | POLLNVAL) ? ErrorOfState(Pcm.get()) : 0;
}

// The worker's only way to sleep: in poll on the wake-up descriptor and the first DeviceDescriptors of the PCM's,
// until one is ready or Timeout passes (none when null). The rings are taken off; the flags say what they meant.
void TAlsaStream::Sleep(nfds_t DeviceDescriptors, const timespec* Timeout)
{
    if (::ppoll(PollSet.data(), 1 + DeviceDescriptors, Timeout, nullptr) > 0 && PollSet[0].revents)
        Headers.WakeUp().Clear();
}

// The one place that gets playback going again after an underrun or a suspend; other errors are final.
bool TAlsaStream::Recover(int Error)
{
    if ((Error != -EPIPE && Error != -ESTRPIPE) || snd_pcm_recover(Pcm.get(), Error, 1) < 0)
        return false;
    CountUnderrun();
    Clock.Restart(steady_clock::now(), Written);
    return true;
}

// Sleeps until the clock lets Frames more go; false when a stop came meanwhile. Only a device that takes data
// faster than real time ever waits here: one that blocks by itself is full before the clock holds it back.
bool TAlsaStream::PaceWrite(snd_pcm_uframes_t Frames)
{
    const auto Now = steady_clock::now();
    const auto Due = Clock.NextWrite(Now, Written, static_cast<int64_t>(Frames));
    if (Due > Now) {
        const timespec Wait = TimespecOf(Due - Now);
        Sleep(0, &Wait);
    }
    return !Stopping;
}
