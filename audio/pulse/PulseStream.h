// One playback stream on the sound server: the queue of wave-out headers, written when the server asks for data.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "PulseConnection.h"
#include "WaveOutDriverBase.h"

// One open device: a connection of its own and one playback stream on it. Headers are linked through lpNext, so
// queueing allocates nothing. Every notification comes from the connection's loop thread, but a reset's, which
// come on the thread that resets. The loop's lock guards the queue.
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
    bool WritePiece(size_t& Wanted);
    void HandBack(WAVEHDR& Header);
    void ReportLoss();

    static void WriteRequested(pa_stream* Stream, size_t Bytes, void* Self);
    static void RefillDue(pa_mainloop_api* Api, pa_defer_event* Event, void* Self);
    static void StateChanged(pa_stream* Stream, void* Self);
    static void Underflowed(pa_stream* Stream, void* Self);

    const pa_sample_spec Spec;
    TPulseConnection Connection;
    pa_stream* Stream = nullptr;
    pa_defer_event* Refill = nullptr;  // the loop fills a starved stream once a header came from another thread
    MMRESULT FOpenResult = MMSYSERR_ERROR;

    // Under the loop's lock.
    WAVEHDR* Head = nullptr;  // the header being written, then those behind it
    WAVEHDR* Tail = nullptr;
    uint32_t HeadOffset = 0;  // bytes of Head already written to the server
    bool Starved = false;     // the server asked for more than was queued
    bool Playing = false;     // the stream started: its end from now on is a loss
    bool Lost = false;        // the server ended the stream or went away: no more
    bool Closing = false;

    std::atomic<uint64_t> UnderrunCount{0};
};
