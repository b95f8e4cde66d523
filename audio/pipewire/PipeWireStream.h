// One playback stream in the PipeWire graph: the queue of wave-out headers, fed through a wait-free ring into the
// graph's buffers inside its process calls.
#pragma once

#include <pipewire/stream.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "ByteRing.h"
#include "HeaderQueue.h"
#include "PipeWireConnection.h"

// How much the stream asks the graph to hold: the quantum (node.latency) of one shortest engine buffer, 50 ms.
// The graph takes one quantum of the stream a cycle, from inside its cycle: what a header handed back leaves
// unheard is at most that quantum, and the sink's own lead comes on top.
namespace PipeWireBuffer {
constexpr std::chrono::microseconds Quantum{50000};
// The ring between the loop thread and the graph's: room for the two headers it may hold (the longest engine buffer
// is 250 ms) and a quantum on top, so that it never runs short of room before the headers do.
constexpr std::chrono::microseconds Ring{600000};
}  // namespace PipeWireBuffer

// One open device: a connection of its own and one playback stream on it, fed from the header queue. The graph's
// data thread only copies from the ring and wakes the connection's loop thread, which fills the ring from the
// headers and hands back played headers and a loss (every notification, so one at a time); a reset hands back on
// the thread that resets.
class TPipeWireStream final : public TQueuedStream {
public:
    // Sink: a sink's node name, which the stream keeps to (it ends when the sink goes), or empty for the graph's
    // default output, which it follows wherever the user moves it.
    // Title: what the server shows before the format, such as "Pink noise".
    TPipeWireStream(const std::string& Remote, const std::string& Sink, const std::string& Title, const TPcmSpec& Spec,
                    const TNotifyTarget& Target);
    ~TPipeWireStream() override;

    // MMSYSERR_NOERROR once the stream plays; otherwise why it does not.
    MMRESULT OpenResult() const { return FOpenResult; }
    MMRESULT Reset() override;
    MMRESULT PrepareClose() override;
    // The stream's node in the graph (its global id).
    uint32_t NodeId();

private:
    MMRESULT Connect(const std::string& Sink, const std::string& Title);
    bool WatchWakeUp();
    void Process();
    bool MissedCycle(uint64_t Frames);
    void Feed();
    void HandBackPlayed();
    bool FillRing();
    void ReportLossOnce();

    static void ProcessDue(void* Self);
    static void WokenUp(void* Self, int Fd, uint32_t Mask);
    static void StateChanged(void* Self, pw_stream_state Old, pw_stream_state State, const char* Error);

    const TPcmSpec Spec;
    TPipeWireConnection Connection;
    pw_stream* Stream = nullptr;
    spa_hook Listener{};
    spa_source* WakeUpSource = nullptr;  // the header queue's wake-up, watched by the loop thread
    MMRESULT FOpenResult = MMSYSERR_ERROR;

    TByteRing Ring;
    // The ring position at which the oldest header in the ring ends: the data thread wakes the loop thread once it
    // has read that far, so that the header is handed back. None (the largest value) while no header is in it.
    std::atomic<uint64_t> HandBackAt{UINT64_MAX};
    std::atomic<bool> LostFlag{false};  // the data thread's view of the loss: dry cycles are no underruns then

    // Under the loop's lock.
    pw_stream_state State = PW_STREAM_STATE_UNCONNECTED;
    bool Playing = false;  // the stream started: its end from now on is a loss
    // Headers whose every byte is in the ring, oldest first, linked through lpNext, each with its end in the ring.
    WAVEHDR* InRing = nullptr;
    WAVEHDR** InRingTail = &InRing;
    uint64_t InRingEnds[2] = {};
    int InRingCount = 0;

    // The data thread's: audio went to the graph since the open or the last reset, so a dry cycle is an underrun; the
    // graph's clock at the last cycle, and the frames given then.
    bool Fed = false;
    uint64_t LastTicks = 0;
    uint64_t LastFrames = 0;
};
