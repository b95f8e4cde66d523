// The header queue every stream keeps between a write and its hand-back, and the wake-up of the stream's device loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "WaveOutDriverBase.h"

// A descriptor that wakes a device loop out of its wait (poll, or a sound server's main loop): an eventfd, rung from
// any thread. The rings add up until the loop clears them, so a ring before the wait is never lost.
class TWakeUp {
public:
    TWakeUp();
    ~TWakeUp();
    TWakeUp(const TWakeUp&) = delete;
    TWakeUp& operator=(const TWakeUp&) = delete;

    bool Valid() const { return Fd >= 0; }
    int Descriptor() const { return Fd; }
    void Ring() const;
    // Takes the rings off, so that the next wait sleeps again.
    void Clear() const;

private:
    int Fd;
};

// The bytes of the front header not yet written.
struct TUnwritten {
    const char* Data = nullptr;
    size_t Bytes = 0;
};

// The headers a stream accepted and has not handed back, in write order, linked through lpNext so that queueing
// allocates nothing. Any thread admits; the device loop alone takes bytes and finished headers off the front, and
// a reset takes the rest, once the loop has put its header down (the back end sees to that). A lock of its own
// guards it and no call waits for anything else, so a back end may call it under a lock of its own.
class THeaderQueue {
public:
    // MMSYSERR_ERROR once the device is lost; else AdmitHeader's answer. Rings the wake-up while the loop waits for
    // data, so a loop never sleeps past a header.
    MMRESULT Admit(WAVEHDR& Header);

    // The device loop's. The front header's unwritten bytes; none when nothing is queued or the device is lost, and
    // then the loop counts as waiting: the next admission rings.
    TUnwritten Front();
    // Bytes queued and not yet written, as Front counts them; none marks the loop waiting too.
    size_t Unwritten();
    // The loop sleeps until rung (true) for another reason than an empty queue, or has woken (false).
    void SetWaiting(bool Value);
    // Moves past Bytes of the front header; returns that header, off the queue and unlinked, once its last byte went.
    WAVEHDR* Advance(size_t Bytes);

    // Every header, linked in queue order, off the queue: a reset's, to hand back.
    WAVEHDR* TakeAll();
    bool Empty();

    // The device takes no more: true for the first call only, so that the loss is told once.
    bool MarkLost();
    bool Lost();

    const TWakeUp& WakeUp() const { return FWakeUp; }

private:
    std::mutex Lock;
    WAVEHDR* Head = nullptr;  // the header being written, then those behind it
    WAVEHDR* Tail = nullptr;
    uint32_t HeadOffset = 0;  // bytes of Head already written
    size_t QueuedBytes = 0;   // from HeadOffset to the end of Tail
    bool Waiting = false;
    bool FLost = false;
    const TWakeUp FWakeUp;
};

// A stream whose headers wait in a header queue: admission, the hand-back, the loss told once and the count of
// underruns are here; the back end writes its device loop, its reset and its close.
class TQueuedStream : public TWaveOutStream {
public:
    using TWaveOutStream::TWaveOutStream;

    MMRESULT Queue(WAVEHDR& Header) final { return Headers.Admit(Header); }
    // Times the device ran out of audio and playback started again.
    uint64_t Underruns() const { return UnderrunCount.load(std::memory_order_relaxed); }

protected:
    // Hands back each header of Chain, in order: marked done, then WOM_DONE, whose routine may queue it again.
    void HandBack(WAVEHDR* Chain) const;
    // The device takes no more: WOM_DEVICELOST the first time only; what is queued stays for the reset.
    void ReportLoss();
    void CountUnderrun() { UnderrunCount.fetch_add(1, std::memory_order_relaxed); }

    THeaderQueue Headers;

private:
    std::atomic<uint64_t> UnderrunCount{0};
};
