// One open ALSA PCM fed by a worker thread of its own: the queue of wave-out headers and their notifications.
#pragma once

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "AlsaDevices.h"
#include "PaceClock.h"
#include "WaveOutDriverBase.h"

// The sizes ALSA settled on for an open PCM.
struct TDeviceBuffer {
    snd_pcm_uframes_t BufferFrames;
    snd_pcm_uframes_t PeriodFrames;
};

// Sets the PCM up for streaming Spec as it is, with the device buffer the stream wants; nullopt when it can't.
std::optional<TDeviceBuffer> Configure(snd_pcm_t* Pcm, const TSampleSpec& Spec);

// A descriptor of the stream's own that wakes its worker out of any wait: an eventfd, rung by the other threads.
class TWakeUp {
public:
    TWakeUp();
    ~TWakeUp();
    TWakeUp(const TWakeUp&) = delete;
    TWakeUp& operator=(const TWakeUp&) = delete;

    bool Valid() const { return Fd >= 0; }
    int Descriptor() const { return Fd; }
    void Ring();
    // Takes the rings off, so that the next wait sleeps again.
    void Clear();

private:
    int Fd;
};

// One open PCM and the worker that writes its queued headers in order. Headers are linked through lpNext,
// so queueing allocates nothing.
class TAlsaStream final : public TWaveOutStream {
public:
    TAlsaStream(TPcm Device, const TSampleSpec& Spec, const TDeviceBuffer& Sizes, const TNotifyTarget& Target);
    ~TAlsaStream() override;

    MMRESULT Queue(WAVEHDR& Header) override;
    MMRESULT Reset() override;
    // Succeeds when nothing is queued; the worker ends then and the device may be released.
    MMRESULT PrepareClose() override;
    uint64_t Xruns() const { return XrunCount.load(std::memory_order_relaxed); }

private:
    enum class TOutcome { Written, Stopped, Failed };

    bool OnWorkerThread() const { return std::this_thread::get_id() == Worker.get_id(); }
    void Run();
    void Park(std::unique_lock<std::mutex>& Held);
    TOutcome WriteHeader(const WAVEHDR& Header);
    TOutcome WriteFrames(const char* Data, snd_pcm_uframes_t Frames);
    int WritePiece(const char*& Data, snd_pcm_uframes_t& Frames, snd_pcm_uframes_t Room);
    int WaitForRoom();
    void Sleep(nfds_t DeviceDescriptors, const timespec* Timeout);
    bool Recover(int Error);
    bool PaceWrite(snd_pcm_uframes_t Frames);
    void Finish(WAVEHDR& Header, TOutcome Outcome, std::unique_lock<std::mutex>& Held);
    void ReportLoss(std::unique_lock<std::mutex>& Held);
    WAVEHDR* TakeQueue();

    const TPcm Pcm;
    const TSampleSpec Spec;
    const snd_pcm_uframes_t PeriodFrames;

    // Rung for a header while the worker is parked, and for every stop and the close; the worker sleeps only
    // in poll on it (with the PCM's own descriptors while the device is full).
    TWakeUp WakeUp;
    std::vector<pollfd> PollSet;  // WakeUp's descriptor, then room for the PCM's

    std::mutex Lock;
    std::condition_variable Idle;  // a stop in progress: the worker put its header down
    WAVEHDR* Head = nullptr;       // the header being written, then those behind it
    WAVEHDR* Tail = nullptr;
    bool Parked = false;     // the worker sleeps until it is rung: nothing to write, or a stop
    bool Writing = false;    // the worker is writing Head
    bool Notifying = false;  // the worker is inside the callback
    bool Failed;             // the device refused a write (or nothing could wake the worker): no more
    bool Closing = false;
    std::atomic<bool> Stopping{false};  // read by the worker between writes without the lock

    // Worker side; Reset touches them only while the worker is parked.
    TPaceClock Clock;
    int64_t Written = 0;  // frames handed to ALSA since the device was opened
    std::atomic<uint64_t> XrunCount{0};

    std::thread Worker;  // started last, once everything above is set
};
