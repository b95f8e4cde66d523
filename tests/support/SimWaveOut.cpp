// The simulated wave-out driver: a locked queue, one completion thread, callbacks made outside the lock.
#include "SimWaveOut.h"

#include <algorithm>

// The simulator's stream: what the driver base hands on to the simulator, and the way its notifications go out.
class TSimWaveOut::TStream final : public TWaveOutStream {
public:
    // Keeps a reference to the simulator, so the simulator must outlive every stream it opens; the
    // destructor's Closed clears FOpen and FStream under the lock, which lets the next OpenStream
    // succeed and stops the worker from calling into this stream.
    TStream(TSimWaveOut& Sim, const TNotifyTarget& Target) : TWaveOutStream(Target), Sim(Sim) {}
    ~TStream() override { Sim.Closed(); }

    // Each call goes straight to the simulator, which does its work under FLock.
    MMRESULT Queue(WAVEHDR& Header) override { return Sim.QueueHeader(Header); }
    MMRESULT Reset() override { return Sim.ResetQueue(); }
    MMRESULT PrepareClose() override { return Sim.PrepareClose(); }
    // Makes the protected Notify reachable from the simulator; every caller releases FLock first,
    // so a callback may write again at once.
    void Tell(uint32_t Message, WAVEHDR* Header = nullptr) const { Notify(Message, Header); }

private:
    TSimWaveOut& Sim;
};

// Members start in declaration order, so FDevices copies Devices before FPlugged moves from it,
// and FWorker, declared last, runs Run only after every other member is ready.
TSimWaveOut::TSimWaveOut(std::vector<TSimDevice> Devices, TSimPace Pace)
    : FDevices(Devices), FPlugged(std::move(Devices)), FPace(Pace), FWorker([this] { Run(); })
{
    Rescan();
    std::lock_guard Lock(FLock);
    FRescans = 0;  // the list a driver starts with is no rescan of the program's
}

// FQuit is set under the lock so the worker's wait predicate sees it; Run checks it before
// anything else, so queued buffers or an unreported loss do not delay the join.
TSimWaveOut::~TSimWaveOut()
{
    {
        std::lock_guard Lock(FLock);
        FQuit = true;
    }
    FChanged.notify_all();
    FWorker.join();
}

// The count is taken in its own scope so FLock is free again before the base runs; FLock is a
// plain std::mutex, and the overrides below lock it again.
MMRESULT TSimWaveOut::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps)
{
    {
        std::lock_guard Lock(FLock);
        ++FCapsReads;
    }
    return TWaveOutDriverBase::GetDevCaps(DeviceID, Caps);
}

MMRESULT TSimWaveOut::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback,
                           void* Context, uint32_t Flags)
{
    {
        std::lock_guard Lock(FLock);
        // When cbSize reaches ExtensibleExtensionBytes, the whole extensible descriptor is kept;
        // otherwise its extension stays zeroed and only Format is filled.
        if (Format) {
            const bool Extensible = Format->cbSize >= ExtensibleExtensionBytes;
            FLastFormat = Extensible ? *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(Format) : WAVEFORMATEXTENSIBLE{};
            FLastFormat.Format = *Format;
        }
        FLastOpenFlags = Flags;
        // Queries and opens are counted before the base checks them, so failed calls count too.
        ++(Flags & WAVE_FORMAT_QUERY ? FQueries : FOpens);
    }
    return TWaveOutDriverBase::Open(Handle, DeviceID, Format, Callback, Context, Flags);
}

std::vector<TSimWaveOut::TListedDevice> TSimWaveOut::ListDevices()
{
    std::lock_guard Lock(FLock);
    ++FRescans;
    FDevices = FPlugged;
    std::vector<TListedDevice> Listed;
    for (size_t I = 0; I < FDevices.size(); ++I) {
        const TSimDevice& Device = FDevices[I];
        const uint32_t Support = Device.Converts ? WAVECAPS_CONVERTS : 0;
        Listed.push_back({{Device.Name, Device.Description}, MakeCaps(Device.Name, Device.Formats, 2, Support), I});
    }
    return Listed;
}

MMRESULT TSimWaveOut::Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags)
{
    std::lock_guard Lock(FLock);
    return Takes(Device.Key, Spec, Flags) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

MMRESULT TSimWaveOut::OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags,
                                 const TNotifyTarget& Target, std::unique_ptr<TWaveOutStream>& Stream)
{
    std::lock_guard Lock(FLock);
    // Only one stream is open at a time: a second open, like an injected fault, gets
    // MMSYSERR_ALLOCATED.
    if (FFailOpen || FOpen)
        return MMSYSERR_ALLOCATED;
    if (!Takes(Device.Key, Spec, Flags))
        return WAVERR_BADFORMAT;
    // Each open clears the state the last stream left behind (closing, lost, loss reported,
    // queue), so a device opened again after a loss plays afresh.
    auto Opened = std::make_unique<TStream>(*this, Target);
    FLastStreamTitle = StreamTitle();
    FStream = Opened.get();
    FOpen = true;
    FClosing = false;
    FLost = false;
    FLossReported = false;
    // For example, 48000 Hz with 4-byte frames gives 192000 bytes per second, which HeadPlayedBy
    // uses for RealTime pace.
    FBytesPerSecond = Spec.Rate * Spec.FrameBytes;
    FQueue.clear();
    Stream = std::move(Opened);
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::QueueHeader(WAVEHDR& Header)
{
    std::unique_lock Lock(FLock);
    // A lost device refuses without using up the fault count. Example, FailWrites(2, 1): the first
    // write passes (pass count 1 to 0), the next two fail (fail count 2, 1, 0), and the fourth
    // passes.
    const bool Refused = FLost || (FPassWrites == 0 && FFailWrites > 0);
    // Every write is logged, refused or not; Accepted is corrected below if the base's AdmitHeader
    // rejects it.
    FWrites.push_back({&Header, Header.dwUser, Header.lpData, !Refused});
    if (Refused) {
        if (!FLost)
            --FFailWrites;
        return MMSYSERR_ERROR;
    }
    if (const MMRESULT Bad = AdmitHeader(Header)) {
        FWrites.back().Accepted = false;
        return Bad;
    }
    if (FPassWrites > 0)
        --FPassWrites;
    const auto Now = std::chrono::steady_clock::now();
    // Without this, the time a dry device sat idle would count as played, and RealTime pace would
    // hand the new buffer back at once.
    if (FQueue.empty() && FPlayedUntil < Now)
        FPlayedUntil = Now;  // a device that ran dry starts again from now
    FQueue.push_back(&Header);
    // The stalling write hands the worker its completions and waits with the lock released until
    // they are made, the queue runs dry, or the device is lost; FPending is then cleared so no
    // completion is left over.
    if (FStallWrite > 0 && --FStallWrite == 0) {
        FPending += FStallCompletions;
        FChanged.notify_all();
        FChanged.wait(Lock, [this] { return !FInCallback && (FPending == 0 || FQueue.empty() || FLost); });
        FPending = 0;
    }
    FChanged.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::ResetQueue()
{
    // A reset waits for FInCallback to clear, which the worker itself set, so it would wait
    // forever on that thread.
    if (std::this_thread::get_id() == FWorker.get_id())
        return MMSYSERR_ERROR;  // would wait for its own callback
    std::chrono::milliseconds Delay;
    {
        std::lock_guard Lock(FLock);
        ++FResets;
        if (FFailReset)
            return MMSYSERR_ERROR;
        Delay = FResetDelay;
    }
    // Sleeping outside the lock lets the worker go on completing while the reset hangs.
    std::this_thread::sleep_for(Delay);
    std::unique_lock Lock(FLock);
    // FResetting stops the worker from completing, releasing or reporting loss while buffers are
    // handed back here with the lock released.
    FResetting = true;
    FChanged.wait(Lock, [this] { return !FInCallback; });
    // Handed back in queue order, as played buffers would be; a callback that writes again is handed back too.
    // Held buffers come first: they played before every queued one.
    while (!FHeld.empty() || !FQueue.empty()) {
        // The loop tests both queues on every pass because a WOM_DONE handler may queue again.
        // Example: held [A] and queued [B, C] come back as A, B, C; these callbacks add nothing to
        // Completions.
        std::deque<WAVEHDR*>& From = FHeld.empty() ? FQueue : FHeld;
        WAVEHDR* const Header = From.front();
        From.pop_front();
        MarkHandedBack(*Header);
        Lock.unlock();
        FStream->Tell(WOM_DONE, Header);
        Lock.lock();
    }
    // RealTime timing starts again from the moment of the reset.
    FPlayedUntil = std::chrono::steady_clock::now();
    FResetting = false;
    FChanged.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::PrepareClose()
{
    if (std::this_thread::get_id() == FWorker.get_id())
        return MMSYSERR_ERROR;  // would wait for its own callback
    std::unique_lock Lock(FLock);
    // The close is counted before waiting and before any failure.
    ++FCloses;
    FChanged.wait(Lock, [this] { return !FInCallback; });
    if (FFailClose)
        return MMSYSERR_ERROR;
    if (!FQueue.empty() || !FHeld.empty())
        return WAVERR_STILLPLAYING;
    // The worker's predicates all test FClosing, so it makes no callback while the base destroys
    // the stream.
    FClosing = true;  // nothing more reaches the stream, which the base destroys next
    return MMSYSERR_NOERROR;
}

void TSimWaveOut::Closed()
{
    std::lock_guard Lock(FLock);
    FOpen = false;
    FStream = nullptr;
    // Wakes a Complete that waits on a stream that has gone.
    FChanged.notify_all();
}

size_t TSimWaveOut::Complete(size_t Count)
{
    std::unique_lock Lock(FLock);
    // Sets rather than adds, replacing any leftover request. Example: Count 5 with three buffers
    // queued and no callback writing again leaves FPending at 2 once the queue is dry, so 3 is
    // returned.
    FPending = Count;
    FChanged.notify_all();
    FChanged.wait(Lock, [this] {
        return !FInCallback
               && (FPending == 0 || FQueue.empty() || !FOpen || FLost || FResetting || FPace != TSimPace::Manual);
    });
    const size_t Done = Count - FPending;
    FPending = 0;
    return Done;
}

void TSimWaveOut::SetPace(TSimPace Pace)
{
    std::unique_lock Lock(FLock);
    FPace = Pace;
    FPending = 0;
    // The waits below and the clearing of FPending leave the worker idle in Manual pace until
    // Complete asks.
    FPlayedUntil = std::chrono::steady_clock::now();
    FChanged.notify_all();
    if (Pace == TSimPace::Manual)
        FChanged.wait(Lock, [this] { return !FInCallback; });
}

void TSimWaveOut::ChangeDevices(std::vector<TSimDevice> Devices)
{
    std::lock_guard Lock(FLock);
    // FDevices, used by Query and OpenStream, changes only at the next ListDevices.
    FPlugged = std::move(Devices);
}

void TSimWaveOut::FailOpen(bool Fail)
{
    std::lock_guard Lock(FLock);
    FFailOpen = Fail;
}

void TSimWaveOut::FailWrites(size_t Count, size_t Pass)
{
    std::lock_guard Lock(FLock);
    FPassWrites = Pass;
    FFailWrites = Count;
}

void TSimWaveOut::FailReset(bool Fail)
{
    std::lock_guard Lock(FLock);
    FFailReset = Fail;
}

void TSimWaveOut::FailClose(bool Fail)
{
    std::lock_guard Lock(FLock);
    FFailClose = Fail;
}

void TSimWaveOut::CompleteDuringWrite(size_t N, size_t Count)
{
    std::lock_guard Lock(FLock);
    // N of 0 disables the stall, since QueueHeader counts down only from a value above zero.
    FStallWrite = N;
    FStallCompletions = Count;
}

void TSimWaveOut::HangReset(std::chrono::milliseconds Delay)
{
    std::lock_guard Lock(FLock);
    FResetDelay = Delay;
}

void TSimWaveOut::HoldCallbacks(bool Hold)
{
    std::lock_guard Lock(FLock);
    FHold = Hold;
    // Releasing wakes the worker, whose MayRelease test now passes if callbacks are held.
    FChanged.notify_all();
}

void TSimWaveOut::LoseDevice()
{
    std::lock_guard Lock(FLock);
    // Queued buffers stay put: MayComplete is false while lost, so only a reset hands them back.
    FLost = true;
    FChanged.notify_all();
}

size_t TSimWaveOut::Queries() const
{
    std::lock_guard Lock(FLock);
    return FQueries;
}

size_t TSimWaveOut::Opens() const
{
    std::lock_guard Lock(FLock);
    return FOpens;
}

size_t TSimWaveOut::CapsReads() const
{
    std::lock_guard Lock(FLock);
    return FCapsReads;
}

size_t TSimWaveOut::Rescans() const
{
    std::lock_guard Lock(FLock);
    return FRescans;
}

// Returns a copy, so later writes do not change what the caller holds.
std::vector<TSimWrite> TSimWaveOut::Writes() const
{
    std::lock_guard Lock(FLock);
    return FWrites;
}

void TSimWaveOut::ForgetWrites()
{
    std::lock_guard Lock(FLock);
    FWrites.clear();
}

std::vector<WAVEHDR*> TSimWaveOut::Queued() const
{
    std::lock_guard Lock(FLock);
    // Only the queue is listed; buffers whose callbacks are held are not in it.
    return {FQueue.begin(), FQueue.end()};
}

size_t TSimWaveOut::Completions() const
{
    std::lock_guard Lock(FLock);
    return FCompletions;
}

size_t TSimWaveOut::Underruns() const
{
    std::lock_guard Lock(FLock);
    return FUnderruns;
}

size_t TSimWaveOut::Resets() const
{
    std::lock_guard Lock(FLock);
    return FResets;
}

size_t TSimWaveOut::Closes() const
{
    std::lock_guard Lock(FLock);
    return FCloses;
}

bool TSimWaveOut::IsOpen() const
{
    std::lock_guard Lock(FLock);
    return FOpen;
}

WAVEFORMATEXTENSIBLE TSimWaveOut::LastFormat() const
{
    std::lock_guard Lock(FLock);
    return FLastFormat;
}

uint32_t TSimWaveOut::LastOpenFlags() const
{
    std::lock_guard Lock(FLock);
    return FLastOpenFlags;
}

std::string TSimWaveOut::LastStreamTitle() const
{
    std::lock_guard Lock(FLock);
    return FLastStreamTitle;
}

bool TSimWaveOut::Plays(size_t Device, const TPcmSpec& Spec) const
{
    // Compares channels, bits and rate exactly; Device indexes FDevices as the last rescan left
    // it.
    const auto Matches = [&](const TPCMFormat& Mode) {
        return Spec.Channels == Mode.Channels && Spec.Bits == Mode.Bits
               && Spec.Rate == static_cast<uint32_t>(Mode.Rate);
    };
    const auto& Modes = FDevices[Device].Plays;
    return std::any_of(Modes.begin(), Modes.end(), Matches);
}

bool TSimWaveOut::Takes(size_t Device, const TPcmSpec& Spec, uint32_t Flags) const
{
    // WAVE_FORMAT_DIRECT forbids conversion, so a converting device still refuses a mode it does
    // not play when that flag is given.
    return Plays(Device, Spec) || (FDevices[Device].Converts && !(Flags & WAVE_FORMAT_DIRECT));
}

bool TSimWaveOut::MayComplete() const
{
    // In Manual pace a buffer completes only while the test has asked for one; the other paces
    // complete whenever something is queued.
    return FOpen && !FClosing && !FLost && !FResetting && !FQueue.empty()
           && (FPace != TSimPace::Manual || FPending > 0);
}

bool TSimWaveOut::MayRelease() const { return FOpen && !FClosing && !FLost && !FResetting && !FHold && !FHeld.empty(); }

// FLossReported makes the loss reported once per open stream.
bool TSimWaveOut::MayReportLoss() const { return FOpen && !FClosing && FLost && !FLossReported && !FResetting; }

// RealTime pace: the head of the queue ends its own length after the audio before it.
std::chrono::steady_clock::time_point TSimWaveOut::HeadPlayedBy() const
{
    // Example: a 19200-byte buffer at 192000 bytes per second ends 0.1 s after FPlayedUntil; a
    // zero rate gives 0 s rather than a division by zero. The queue must not be empty.
    const double Seconds = FBytesPerSecond ? double(FQueue.front()->dwBufferLength) / FBytesPerSecond : 0.0;
    return FPlayedUntil
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Seconds));
}

// Tells of the loss with the lock released, as a played buffer is told of.
void TSimWaveOut::ReportLoss(std::unique_lock<std::mutex>& Lock)
{
    // FInCallback keeps a reset, close or Complete waiting until the callback returns.
    FLossReported = true;
    FInCallback = true;
    Lock.unlock();
    FStream->Tell(WOM_DEVICELOST);
    Lock.lock();
    FInCallback = false;
}

// Makes the callback of a played buffer with the lock released.
void TSimWaveOut::Deliver(WAVEHDR* Header, std::unique_lock<std::mutex>& Lock)
{
    FInCallback = true;
    Lock.unlock();
    FStream->Tell(WOM_DONE, Header);
    Lock.lock();
    FInCallback = false;
    // Counted only after the callback returns.
    ++FCompletions;
}

// Completes the head of the queue whenever the pace allows, held callbacks first once they are released; a lost
// device only reports its loss.
void TSimWaveOut::Run()
{
    std::unique_lock Lock(FLock);
    for (;;) {
        // The checks below run in priority order: a loss report, then released callbacks, then the
        // head of the queue.
        FChanged.wait(Lock, [this] { return FQuit || MayReportLoss() || MayRelease() || MayComplete(); });
        if (FQuit)
            return;
        if (MayReportLoss()) {
            ReportLoss(Lock);
        } else if (MayRelease()) {
            WAVEHDR* const Header = FHeld.front();
            FHeld.pop_front();
            Deliver(Header, Lock);
        } else if (FPace == TSimPace::RealTime && std::chrono::steady_clock::now() < HeadPlayedBy()) {
            // The wait ends early on any notification; continue tests every condition again, since
            // a reset or a loss may have come meanwhile.
            FChanged.wait_until(Lock, HeadPlayedBy());
            continue;
        } else {
            if (FPace == TSimPace::RealTime)
                FPlayedUntil = HeadPlayedBy();
            WAVEHDR* const Header = FQueue.front();
            FQueue.pop_front();
            MarkHandedBack(*Header);
            // A buffer counts toward a Manual request even when its callback is held.
            if (FPending > 0)
                --FPending;
            if (FHold)
                FHeld.push_back(Header);
            else
                Deliver(Header, Lock);
            // Tested after the callback, so a callback that writes again is not counted as an
            // underrun.
            if (FQueue.empty() && !FResetting)
                ++FUnderruns;
        }
        // Wakes every waiter: Complete, a stalled write, and a reset or close waiting for
        // FInCallback to clear.
        FChanged.notify_all();
    }
}
