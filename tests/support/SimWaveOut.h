// A simulated wave-out driver for tests: devices, ordered buffer completion on its own thread, faults on demand.
//
// What it simulates: a table of devices (name, standard-format mask, modes played without conversion,
// description) that a test may change for the next rescan; one open stream at a time; buffers written to it
// complete in write order on the simulator's thread, as fast as possible (TSimPace::Free), in real time as a device
// without a buffer of its own (TSimPace::RealTime), or only when the test asks (TSimPace::Manual, Complete). Each
// completion calls the callback with WOM_DONE and the header, outside every lock, so the callback may write again
// at once. It keeps the contract of WaveOut.h, built on TWaveOutDriverBase as every back end is: the base sends
// WOM_OPEN and WOM_CLOSE; a reset waits for a callback in progress, then hands every queued buffer back with
// WOM_DONE on the calling thread; a close is refused while buffers are queued. A lost device stops playing, refuses
// every write and says so once with WOM_DEVICELOST on the simulator's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FmtPCM.h"
#include "WaveOutDriverBase.h"

struct TSimDevice {
    std::string Name;
    uint32_t Formats = 0;             // standard-format bits the capabilities report
    std::vector<TPCMFormat> Plays{};  // modes that queries and opens accept
    std::string Description{};
    bool Converts = false;  // as a sound server's output: takes every mode, converting those it does not play
};

enum class TSimPace { Free, RealTime, Manual };

// One waveOutWrite as the simulator saw it.
struct TSimWrite {
    WAVEHDR* Header;
    DWORD_PTR User;
    char* Data;
    bool Accepted;  // false when an injected fault refused it
};

class TSimWaveOut final : public TWaveOutDriverBase {
public:
    explicit TSimWaveOut(std::vector<TSimDevice> Devices, TSimPace Pace = TSimPace::Manual);
    ~TSimWaveOut() override;
    TSimWaveOut(const TSimWaveOut&) = delete;
    TSimWaveOut& operator=(const TSimWaveOut&) = delete;

    // The calls a test observes are counted and recorded here, then checked and carried out by the base.
    MMRESULT GetDevCaps(uint32_t DeviceID, WAVEOUTCAPSA* Caps) override;
    MMRESULT Open(HWAVEOUT* Handle, uint32_t DeviceID, const WAVEFORMATEX* Format, TWaveOutProc Callback, void* Context,
                  uint32_t Flags) override;

    // Manual pace: completes up to Count queued buffers, one by one on the simulator's thread, and returns how
    // many it completed (fewer when the queue runs dry or the device is lost).
    size_t Complete(size_t Count);
    // Switching to Manual returns once a completion in progress has finished.
    void SetPace(TSimPace Pace);

    // The devices the next rescan finds, as when one is plugged in or pulled out.
    void ChangeDevices(std::vector<TSimDevice> Devices);

    // Faults. Opens fail (queries still answer from the device table).
    void FailOpen(bool Fail);
    // After the next Pass writes, Count writes fail and queue nothing.
    void FailWrites(size_t Count, size_t Pass = 0);
    void FailReset(bool Fail);
    // Closes fail with MMSYSERR_ERROR and change nothing, as a device that will not let go.
    void FailClose(bool Fail);
    // The Nth write from now (1: the next) queues its buffer, then lets Count buffers complete before it returns,
    // as if the writing thread lost the processor for that long.
    void CompleteDuringWrite(size_t N, size_t Count);
    // Reset sleeps this long before it acts, like a driver slow to stop.
    void HangReset(std::chrono::milliseconds Delay);
    // While held, buffers go on completing but their callbacks wait, as behind a blocked notification thread, so
    // the device runs dry; on release the waiting callbacks come in play order on the simulator's thread. A reset
    // hands the held buffers back before the queued ones; a close drops them.
    void HoldCallbacks(bool Hold);
    // The open device goes away while playing (pulled out, or its server dropped the stream): it plays nothing
    // more, refuses every write and reports the loss; the reset still hands back what it holds. The next open
    // starts afresh.
    void LoseDevice();

    // Observations.
    size_t Queries() const;
    size_t Opens() const;  // successful and failed opening calls
    size_t CapsReads() const;
    size_t Rescans() const;
    std::vector<TSimWrite> Writes() const;  // every write in call order
    void ForgetWrites();                    // empties the write log, for runs too long to keep it
    std::vector<WAVEHDR*> Queued() const;   // the queue, next to play first
    size_t Completions() const;             // WOM_DONE callbacks of played buffers (not of a reset)
    size_t Underruns() const;               // completions after which nothing was left queued
    size_t Resets() const;                  // resets and closes asked of an open device, failed ones included
    size_t Closes() const;
    bool IsOpen() const;
    WAVEFORMATEXTENSIBLE LastFormat() const;  // descriptor of the last query or open
    uint32_t LastOpenFlags() const;           // flags of the last query or open
    std::string LastStreamTitle() const;      // what a sound server would have called the last stream opened

protected:
    std::vector<TListedDevice> ListDevices() override;
    MMRESULT Query(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags) override;
    MMRESULT OpenStream(const TListedDevice& Device, const TPcmSpec& Spec, uint32_t Flags, const TNotifyTarget& Target,
                        std::unique_ptr<TWaveOutStream>& Stream) override;

private:
    class TStream;

    MMRESULT QueueHeader(WAVEHDR& Header);
    MMRESULT ResetQueue();
    MMRESULT PrepareClose();
    void Closed();
    bool Plays(size_t Device, const TPcmSpec& Spec) const;
    // Plays, or converts where the device may and Flags let it.
    bool Takes(size_t Device, const TPcmSpec& Spec, uint32_t Flags) const;
    bool MayComplete() const;
    std::chrono::steady_clock::time_point HeadPlayedBy() const;
    bool MayRelease() const;
    bool MayReportLoss() const;
    void ReportLoss(std::unique_lock<std::mutex>& Lock);
    void Deliver(WAVEHDR* Header, std::unique_lock<std::mutex>& Lock);
    void Run();

    std::vector<TSimDevice> FDevices;                    // as the last rescan found them
    std::vector<TSimDevice> FPlugged;                    // what the next rescan finds
    std::chrono::steady_clock::time_point FPlayedUntil;  // RealTime pace: when the audio completed so far ends
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FQuit = false;
    TSimPace FPace;
    size_t FPending = 0;  // completions the test asked for in Manual pace
    bool FInCallback = false;
    bool FResetting = false;

    bool FOpen = false;
    bool FClosing = false;       // the close was granted: nothing more reaches the stream
    TStream* FStream = nullptr;  // the open stream; its notifications reach the engine
    uint32_t FBytesPerSecond = 0;
    std::deque<WAVEHDR*> FQueue;

    bool FFailOpen = false;
    size_t FPassWrites = 0;  // before FFailWrites begin
    size_t FFailWrites = 0;
    bool FFailReset = false;
    bool FFailClose = false;
    size_t FStallWrite = 0;  // countdown to the write that stalls; 0: none
    size_t FStallCompletions = 0;
    std::chrono::milliseconds FResetDelay{0};
    bool FHold = false;
    std::deque<WAVEHDR*> FHeld;  // played, callback not yet made; oldest first
    bool FLost = false;          // the open device is gone
    bool FLossReported = false;

    size_t FQueries = 0;
    size_t FOpens = 0;
    size_t FCapsReads = 0;
    size_t FRescans = 0;
    size_t FCompletions = 0;
    size_t FUnderruns = 0;
    size_t FResets = 0;
    size_t FCloses = 0;
    std::vector<TSimWrite> FWrites;
    WAVEFORMATEXTENSIBLE FLastFormat{};
    uint32_t FLastOpenFlags = 0;
    std::string FLastStreamTitle;
    std::thread FWorker;  // last: it starts once every other member is ready
};

// Installs a driver for the lifetime of a scope and removes it after.
class TUseDriver {
public:
    explicit TUseDriver(TWaveOutDriver& Driver) { UseWaveOutDriver(&Driver); }
    ~TUseDriver() { UseWaveOutDriver(nullptr); }
    TUseDriver(const TUseDriver&) = delete;
    TUseDriver& operator=(const TUseDriver&) = delete;
};
