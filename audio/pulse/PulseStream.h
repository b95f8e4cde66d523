// One playback stream on the sound server: the queue of wave-out headers, written when the server asks for data.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "HeaderQueue.h"
#include "PulseConnection.h"

// The stream's buffer in the server. The server asks for data once the stream lacks at least the minimum request,
// and asks its output for a latency of the target less two minimum requests: the lead it renders ahead of the
// stream (its rule for a stream that leaves the output's latency to it).
namespace PulseBuffer {
// At most 50 ms, the shortest engine buffer, so that a re-rendered buffer is heard from the next engine buffer on,
// whatever the latency.
constexpr std::chrono::microseconds Target{50000};
// The output takes data once per lead, and each take is one request, one wake-up of the loop thread. A quarter of
// the target leaves a 25 ms lead: counting the lead inside the 50 ms instead woke the client twice and the server
// twice as often for a step heard only a little sooner, and a shorter request as well ran the server's output at its
// shortest latency; a longer lead would wake less but be heard no sooner than through ALSA's `default`. A quarter
// also bounds the wake-ups on an output that takes small pieces often. docs/PERFORMANCE.md has the figures.
constexpr std::chrono::microseconds MinimumRequest = Target / 4;
constexpr std::chrono::microseconds OutputLead = Target - 2 * MinimumRequest;
// PipeWire's pulse server gives the stream's node a latency of the target less two minimum requests and runs the
// graph at the power of two below it: the 25 ms lead became a quantum of 1024 frames at 48 kHz, twice the cycles
// (and the servers' work) of `sox play` or of the native stream, which asks one engine buffer (2048 frames). There
// the target is one engine buffer and two minimum requests, so that the node asks one engine buffer as the native
// stream does; the server then holds up to that much more (docs/PERFORMANCE.md).
constexpr std::chrono::microseconds PipeWireTarget = Target + 2 * MinimumRequest;
}  // namespace PulseBuffer

// One open device: a connection of its own and one playback stream on it, fed from the stream's header queue. Every
// notification comes from the connection's loop thread, but a reset's, which
// come on the thread that resets. A write never waits for the loop's lock, which is held through every
// notification: a caller may hold a lock of its own across a write that its notification routine also takes.
class TPulseStream final : public TQueuedStream {
public:
    // Sink: a sink's name, which the stream keeps to (the server ends it when the sink goes), or empty for the
    // server's default output, which it follows wherever the user moves it.
    // Title: what the server shows before the format, such as "Pink noise".
    // OnPipeWire: the server is PipeWire's pulse server (PulseBuffer::PipeWireTarget).
    TPulseStream(const std::string& Server, const std::string& Sink, const std::string& Title,
                 const pa_sample_spec& Spec, const TNotifyTarget& Target, bool OnPipeWire = false);
    ~TPulseStream() override;

    // MMSYSERR_NOERROR once the stream plays; otherwise why it does not.
    MMRESULT OpenResult() const { return FOpenResult; }
    MMRESULT Reset() override;
    MMRESULT PrepareClose() override;

private:
    MMRESULT Connect(const std::string& Sink, const std::string& Title, bool OnPipeWire);
    void Fill(size_t Wanted);
    WAVEHDR* CopyQueued(char* Memory, size_t Bytes);

    static void WriteRequested(pa_stream* Stream, size_t Bytes, void* Self);
    static void RefillDue(pa_mainloop_api* Api, pa_io_event* Event, int Descriptor, pa_io_event_flags_t, void* Self);
    static void StateChanged(pa_stream* Stream, void* Self);
    static void Underflowed(pa_stream* Stream, void* Self);

    const pa_sample_spec Spec;
    TPulseConnection Connection;
    pa_stream* Stream = nullptr;
    // The loop watches the queue's wake-up, which a write rings when the server asked for more than was queued;
    // the loop then fills the stream.
    pa_io_event* Refill = nullptr;
    MMRESULT FOpenResult = MMSYSERR_ERROR;

    // Under the loop's lock.
    bool Playing = false;  // the stream started: its end from now on is a loss
    bool Closing = false;
};
