// One playback stream on the sound server: the queue of wave-out headers, written when the server asks for data.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "PulseConnection.h"
#include "WaveOutDriverBase.h"

// One open device: a connection of its own and one playback stream on it. Headers are linked through lpNext, so
// queueing allocates nothing. Every notification comes from the connection's loop thread, but a reset's, which
// come on the thread that resets. A write never waits for the loop's lock, which is held through every
// notification: a caller may hold a lock of its own across a write that its notification routine also takes.
class TPulseStream final : public TWaveOutStream {
public:
    // Sink: a sink's name, which the stream keeps to (the server ends it when the sink goes), or empty for the
    // server's default output, which it follows wherever the user moves it.
    TPulseStream(const std::string& Server, const std::string& Sink, const pa_sample_spec& Spec,
                 const TNotifyTarget& Target);
    ~TPulseStream() override;

    // MMSYSERR_NOERROR once the stream plays; otherwise why it does not.
    MMRESULT OpenResult() const { return FOpenResult; }
    MMRESULT Queue(WAVEHDR& Header) override;
    MMRESULT Reset() override;
    MMRESULT PrepareClose() override;
    // Times the server ran out of data and started again once it had enough.
    uint64_t Underruns() const { return UnderrunCount.load(std::memory_order_relaxed); }

private:
    MMRESULT Connect(const std::string& Sink);
    void Fill(size_t Wanted);
    bool WritePiece(WAVEHDR& Header, uint32_t Offset, size_t& Wanted);
    WAVEHDR* Advance(size_t Written);
    void HandBack(WAVEHDR& Header);
    void ReportLoss();

    static void WriteRequested(pa_stream* Stream, size_t Bytes, void* Self);
    static void RefillDue(pa_mainloop_api* Api, pa_io_event* Event, int Descriptor, pa_io_event_flags_t, void* Self);
    static void StateChanged(pa_stream* Stream, void* Self);
    static void Underflowed(pa_stream* Stream, void* Self);

    const pa_sample_spec Spec;
    TPulseConnection Connection;
    pa_stream* Stream = nullptr;
    // An eventfd that a write from another thread rings when the server asked for more than was queued; the loop
    // then fills the stream.
    const int RefillBell;
    pa_io_event* Refill = nullptr;
    MMRESULT FOpenResult = MMSYSERR_ERROR;

    // Under QueueLock; the loop thread alone takes a header's bytes and hands it back, outside it.
    std::mutex QueueLock;
    WAVEHDR* Head = nullptr;  // the header being written, then those behind it
    WAVEHDR* Tail = nullptr;
    uint32_t HeadOffset = 0;  // bytes of Head already written to the server
    bool Starved = false;     // the server asked for more than was queued
    bool Lost = false;        // the server ended the stream or went away: no more

    // Under the loop's lock.
    bool Playing = false;  // the stream started: its end from now on is a loss
    bool Closing = false;

    std::atomic<uint64_t> UnderrunCount{0};
};
