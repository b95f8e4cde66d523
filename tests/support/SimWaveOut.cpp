// The simulated wave-out driver: a locked queue, one completion thread, callbacks made outside the lock.
#include "SimWaveOut.h"

#include <algorithm>
#include <cstring>

TSimWaveOut::TSimWaveOut(std::vector<TSimDevice> Devices, TSimPace Pace)
    : FDevices(Devices), FPlugged(std::move(Devices)), FPace(Pace), FWorker([this] { Run(); })
{
}

TSimWaveOut::~TSimWaveOut()
{
    {
        std::lock_guard Lock(FLock);
        FQuit = true;
    }
    FChanged.notify_all();
    FWorker.join();
}

uint32_t TSimWaveOut::GetNumDevs() { return static_cast<uint32_t>(FDevices.size()); }

MMRESULT TSimWaveOut::GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps, uint32_t CapsSize)
{
    std::lock_guard Lock(FLock);
    ++FCapsReads;
    if (DeviceID >= FDevices.size())
        return MMSYSERR_BADDEVICEID;
    if (!Caps || CapsSize < sizeof(WAVEOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    *Caps = {};
    const std::string Name = CapsName(FDevices[DeviceID].Name);
    std::memcpy(Caps->szPname, Name.data(), Name.size());
    Caps->dwFormats = FDevices[DeviceID].Formats;
    Caps->wChannels = 2;
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::GetDevice(uint32_t DeviceID, TWaveOutDevice& Device)
{
    std::lock_guard Lock(FLock);
    if (DeviceID >= FDevices.size())
        return MMSYSERR_BADDEVICEID;
    Device = {FDevices[DeviceID].Name, FDevices[DeviceID].Description};
    return MMSYSERR_NOERROR;
}

void TSimWaveOut::Rescan()
{
    std::lock_guard Lock(FLock);
    ++FRescans;
    FDevices = FPlugged;
}

MMRESULT TSimWaveOut::Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, DWORD_PTR Callback,
                           DWORD_PTR Instance, uint32_t Flags)
{
    std::unique_lock Lock(FLock);
    if (Format) {
        const size_t Size = Format->cbSize >= 22 ? sizeof(WAVEFORMATEXTENSIBLE) : sizeof(WAVEFORMATEX);
        FLastFormat = {};
        std::memcpy(&FLastFormat, Format, Size);
    }
    const bool Playable = DeviceID < FDevices.size() && Format && Plays(DeviceID, *Format);
    FLastOpenFlags = Flags;
    if (Flags & WAVE_FORMAT_QUERY) {
        ++FQueries;
        return Playable ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
    }
    ++FOpens;
    if (DeviceID >= FDevices.size())
        return MMSYSERR_BADDEVICEID;
    if (FFailOpen || FOpen)
        return MMSYSERR_ALLOCATED;
    if (!Playable)
        return WAVERR_BADFORMAT;
    if (!Handle)
        return MMSYSERR_INVALPARAM;
    FOpen = true;
    FLost = false;
    FLossReported = false;
    FCallback = reinterpret_cast<TWaveOutProc>(Callback);
    FInstance = Instance;
    FQueue.clear();
    *Handle = reinterpret_cast<HWAVEOUT>(&FStream);
    Lock.unlock();
    Notify(WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::PrepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    std::lock_guard Lock(FLock);
    FLastHeaderSize = HeaderSize;
    if (!IsOurs(Handle) || !Header)
        return MMSYSERR_INVALHANDLE;
    Header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::Write(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    std::unique_lock Lock(FLock);
    FLastHeaderSize = HeaderSize;
    if (!IsOurs(Handle) || !Header)
        return MMSYSERR_INVALHANDLE;
    const bool Refused = FLost || (FPassWrites == 0 && FFailWrites > 0);
    FWrites.push_back({Header, Header->dwUser, Header->lpData, !Refused});
    if (Refused) {
        if (!FLost)
            --FFailWrites;
        return MMSYSERR_ERROR;
    }
    if (FPassWrites > 0)
        --FPassWrites;
    Header->dwFlags = (Header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    FQueue.push_back(Header);
    if (FStallWrite > 0 && --FStallWrite == 0) {
        FPending += FStallCompletions;
        FChanged.notify_all();
        FChanged.wait(Lock, [this] { return !FInCallback && (FPending == 0 || FQueue.empty() || FLost); });
        FPending = 0;
    }
    FChanged.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::Reset(HWAVEOUT Handle)
{
    std::chrono::milliseconds Delay;
    {
        std::lock_guard Lock(FLock);
        if (!IsOurs(Handle))
            return MMSYSERR_INVALHANDLE;
        if (FFailReset)
            return MMSYSERR_ERROR;
        Delay = FResetDelay;
    }
    std::this_thread::sleep_for(Delay);
    std::unique_lock Lock(FLock);
    FResetting = true;
    FChanged.wait(Lock, [this] { return !FInCallback; });
    // Handed back in queue order, as played buffers would be; a callback that writes again is handed back too.
    // Held buffers come first: they played before every queued one.
    while (!FHeld.empty() || !FQueue.empty()) {
        std::deque<WAVEHDR*>& From = FHeld.empty() ? FQueue : FHeld;
        WAVEHDR* const Header = From.front();
        From.pop_front();
        Header->dwFlags = (Header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Lock.unlock();
        Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(Header));
        Lock.lock();
    }
    FResetting = false;
    FChanged.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::UnprepareHeader(HWAVEOUT Handle, WAVEHDR* Header, uint32_t HeaderSize)
{
    std::lock_guard Lock(FLock);
    FLastHeaderSize = HeaderSize;
    if (!IsOurs(Handle) || !Header)
        return MMSYSERR_INVALHANDLE;
    if (Header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    Header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT TSimWaveOut::Close(HWAVEOUT Handle)
{
    std::unique_lock Lock(FLock);
    if (!IsOurs(Handle))
        return MMSYSERR_INVALHANDLE;
    FChanged.wait(Lock, [this] { return !FInCallback; });
    for (WAVEHDR* Header : FQueue)
        Header->dwFlags &= ~WHDR_INQUEUE;
    FQueue.clear();
    FHeld.clear();
    Lock.unlock();
    Notify(WOM_CLOSE, 0);
    Lock.lock();
    FOpen = false;
    FCallback = nullptr;
    FInstance = 0;
    FChanged.notify_all();
    return MMSYSERR_NOERROR;
}

size_t TSimWaveOut::Complete(size_t Count)
{
    std::unique_lock Lock(FLock);
    FPending = Count;
    FChanged.notify_all();
    FChanged.wait(Lock, [this] {
        return !FInCallback
               && (FPending == 0 || FQueue.empty() || !FOpen || FLost || FResetting || FPace == TSimPace::Free);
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
    FChanged.notify_all();
    if (Pace == TSimPace::Manual)
        FChanged.wait(Lock, [this] { return !FInCallback; });
}

void TSimWaveOut::ChangeDevices(std::vector<TSimDevice> Devices)
{
    std::lock_guard Lock(FLock);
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

void TSimWaveOut::CompleteDuringWrite(size_t N, size_t Count)
{
    std::lock_guard Lock(FLock);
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
    FChanged.notify_all();
}

void TSimWaveOut::LoseDevice()
{
    std::lock_guard Lock(FLock);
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

uint32_t TSimWaveOut::LastHeaderSize() const
{
    std::lock_guard Lock(FLock);
    return FLastHeaderSize;
}

bool TSimWaveOut::IsOurs(HWAVEOUT Handle) const
{
    return FOpen && Handle == reinterpret_cast<HWAVEOUT>(const_cast<char*>(&FStream));
}

bool TSimWaveOut::Plays(uint32_t DeviceID, const WAVEFORMATEX& Format) const
{
    const auto Matches = [&](const TPCMFormat& Mode) {
        return Format.nChannels == Mode.Channels && Format.wBitsPerSample == Mode.Bits
               && Format.nSamplesPerSec == static_cast<uint32_t>(Mode.Rate);
    };
    const auto& Modes = FDevices[DeviceID].Plays;
    return std::any_of(Modes.begin(), Modes.end(), Matches);
}

void TSimWaveOut::Notify(uint32_t Message, DWORD_PTR Param1) const
{
    TWaveOutProc Callback;
    DWORD_PTR Instance;
    {
        std::lock_guard Lock(FLock);
        Callback = FCallback;
        Instance = FInstance;
    }
    if (Callback)
        Callback(reinterpret_cast<HWAVEOUT>(const_cast<char*>(&FStream)), Message, Instance, Param1, 0);
}

bool TSimWaveOut::MayComplete() const
{
    return FOpen && !FLost && !FResetting && !FQueue.empty() && (FPace == TSimPace::Free || FPending > 0);
}

bool TSimWaveOut::MayRelease() const { return FOpen && !FLost && !FResetting && !FHold && !FHeld.empty(); }

bool TSimWaveOut::MayReportLoss() const { return FOpen && FLost && !FLossReported && !FResetting; }

// Tells of the loss with the lock released, as a played buffer is told of.
void TSimWaveOut::ReportLoss(std::unique_lock<std::mutex>& Lock)
{
    FLossReported = true;
    FInCallback = true;
    const TWaveOutProc Callback = FCallback;
    const DWORD_PTR Instance = FInstance;
    Lock.unlock();
    if (Callback)
        Callback(reinterpret_cast<HWAVEOUT>(&FStream), WOM_DEVICELOST, Instance, 0, 0);
    Lock.lock();
    FInCallback = false;
}

// Makes the callback of a played buffer with the lock released.
void TSimWaveOut::Deliver(WAVEHDR* Header, std::unique_lock<std::mutex>& Lock)
{
    FInCallback = true;
    const TWaveOutProc Callback = FCallback;
    const DWORD_PTR Instance = FInstance;
    Lock.unlock();
    if (Callback)
        Callback(reinterpret_cast<HWAVEOUT>(&FStream), WOM_DONE, Instance, reinterpret_cast<DWORD_PTR>(Header), 0);
    Lock.lock();
    FInCallback = false;
    ++FCompletions;
}

// Completes the head of the queue whenever the pace allows, held callbacks first once they are released; a lost
// device only reports its loss.
void TSimWaveOut::Run()
{
    std::unique_lock Lock(FLock);
    for (;;) {
        FChanged.wait(Lock, [this] { return FQuit || MayReportLoss() || MayRelease() || MayComplete(); });
        if (FQuit)
            return;
        if (MayReportLoss()) {
            ReportLoss(Lock);
        } else if (MayRelease()) {
            WAVEHDR* const Header = FHeld.front();
            FHeld.pop_front();
            Deliver(Header, Lock);
        } else {
            WAVEHDR* const Header = FQueue.front();
            FQueue.pop_front();
            Header->dwFlags = (Header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            if (FPending > 0)
                --FPending;
            if (FHold)
                FHeld.push_back(Header);
            else
                Deliver(Header, Lock);
            if (FQueue.empty() && !FResetting)
                ++FUnderruns;
        }
        FChanged.notify_all();
    }
}
