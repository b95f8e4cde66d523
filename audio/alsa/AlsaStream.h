// One open ALSA PCM fed by a worker thread of its own, which alone touches the PCM while it runs.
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
#include "HeaderQueue.h"
#include "PaceClock.h"

// The sizes ALSA settled on for an open PCM.
struct TDeviceBuffer {
    snd_pcm_uframes_t BufferFrames;
    snd_pcm_uframes_t PeriodFrames;
};

// Sets the PCM up for streaming Spec as it is, with the device buffer the stream wants; nullopt when it can't.
std::optional<TDeviceBuffer> Configure(snd_pcm_t* Pcm, const TSampleSpec& Spec);

// One open PCM and the worker that writes its queued headers in order. While the worker runs it alone touches the
// PCM: a reset or the close asks it to drop what the device holds, and waits.
class TAlsaStream final : public TQueuedStream {
public:
    TAlsaStream(TPcm Device, const TSampleSpec& Spec, const TDeviceBuffer& Sizes, const TNotifyTarget& Target);
    ~TAlsaStream() override;

    MMRESULT Reset() override;
    // Succeeds when nothing is queued; the worker ends then and the device may be released.
    MMRESULT PrepareClose() override;

private:
    enum class TOutcome { Written, Stopped, Failed };

    bool OnWorkerThread() const { return std::this_thread::get_id() == Worker.get_id(); }
    void Run();
    void Park(std::unique_lock<std::mutex>& Held);
    void Drop(std::unique_lock<std::mutex>& Held);
    TOutcome WriteFrames(const char* Data, snd_pcm_uframes_t Frames);
    int WritePiece(const char*& Data, snd_pcm_uframes_t& Frames, snd_pcm_uframes_t Room);
    int WaitForRoom();
    void Sleep(nfds_t DeviceDescriptors, const timespec* Timeout);
    bool Recover(int Error);
    bool PaceWrite(snd_pcm_uframes_t Frames);
    void Finish(const TUnwritten& Piece, TOutcome Outcome, std::unique_lock<std::mutex>& Held);
    void NotifyOutsideLock(std::unique_lock<std::mutex>& Held, WAVEHDR* Finished);

    const TPcm Pcm;
    const TSampleSpec Spec;
    const snd_pcm_uframes_t PeriodFrames;

    // The queue's wake-up is rung for a header while the worker is parked, and for every stop and the close; the
    // worker sleeps only in poll on it (with the PCM's own descriptors while the device is full).
    std::vector<pollfd> PollSet;  // the wake-up's descriptor, then room for the PCM's

    std::mutex Lock;
    std::condition_variable Idle;  // a stop in progress: the worker put its header down, or dropped
    bool Writing = false;          // the worker is writing the front header
    bool Notifying = false;        // the worker is inside the callback
    bool DropWanted = false;       // a reset waits for the worker to drop what the device holds
    bool Closing = false;
    std::atomic<bool> Stopping{false};  // read by the worker between writes without the lock

    // The worker's alone.
    TPaceClock Clock;
    int64_t Written = 0;  // frames handed to ALSA since the device was opened

    std::thread Worker;  // started last, once everything above is set
};
