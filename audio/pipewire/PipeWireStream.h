// One playback stream in the PipeWire graph: the queue of wave-out headers, copied into the graph's buffers inside
// its process calls.
#pragma once

#include <pipewire/stream.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "PipeWireConnection.h"
#include "WaveOutDriverBase.h"

// How much the stream asks the graph to hold: the quantum (node.latency) of one shortest engine buffer, 50 ms.
// The graph takes one quantum of the stream a cycle, from inside its cycle: what a header handed back leaves
// unheard is at most that quantum, and the sink's own lead comes on top.
namespace PipeWireBuffer {
constexpr std::chrono::microseconds Quantum{50000};
}  // namespace PipeWireBuffer

// One open device: a connection of its own and one playback stream on it. Headers are linked through lpNext, so
// queueing allocates nothing. Played headers are handed back on the graph's data thread of this connection,
// inside its process call; a loss on the connection's loop thread; a reset's on the thread that resets.
class TPipeWireStream final : public TWaveOutStream {
public:
    // Sink: a sink's node name, which the stream keeps to (it ends when the sink goes), or empty for the graph's
    // default output, which it follows wherever the user moves it.
    TPipeWireStream(const std::string& Remote, const std::string& Sink, const TPcmSpec& Spec,
                    const TNotifyTarget& Target);
    ~TPipeWireStream() override;

    // MMSYSERR_NOERROR once the stream plays; otherwise why it does not.
    MMRESULT OpenResult() const { return FOpenResult; }
    MMRESULT Queue(WAVEHDR& Header) override;
    MMRESULT Reset() override;
    MMRESULT PrepareClose() override;
    // Cycles in which the queue ran dry while it played, and the graph got silence.
    uint64_t Underruns() const { return UnderrunCount.load(std::memory_order_relaxed); }
    // The stream's node in the graph (its global id).
    uint32_t NodeId();

private:
    MMRESULT Connect(const std::string& Sink);
    void Process();
    bool MissedCycle(uint64_t Frames);
    size_t CopyQueued(char* Memory, size_t Bytes, WAVEHDR*& Finished);
    void HandBackAll(WAVEHDR* Chain);
    void ReportLoss();
    bool InsideNotification() const;

    static void ProcessDue(void* Self);
    static void StateChanged(void* Self, pw_stream_state Old, pw_stream_state State, const char* Error);

    const TPcmSpec Spec;
    TPipeWireConnection Connection;
    pw_stream* Stream = nullptr;
    spa_hook Listener{};
    MMRESULT FOpenResult = MMSYSERR_ERROR;

    // Held through every notification from the graph (played headers, the loss), so that they come one at a time
    // and a reset waits for one in progress; the data thread only tries it, and gives silence meanwhile.
    std::mutex Notifying;
    std::atomic<std::thread::id> NotifyingThread{};

    // Under QueueLock.
    std::mutex QueueLock;
    WAVEHDR* Head = nullptr;  // the header being copied, then those behind it
    WAVEHDR* Tail = nullptr;
    uint32_t HeadOffset = 0;  // bytes of Head already in the graph
    bool Flowing = false;     // headers came since the open or the last reset: a dry cycle is an underrun
    bool Lost = false;        // the graph ended the stream or went away: no more

    // Under the loop's lock.
    pw_stream_state State = PW_STREAM_STATE_UNCONNECTED;
    bool Playing = false;  // the stream started: its end from now on is a loss

    std::atomic<uint64_t> UnderrunCount{0};
    // The data thread's alone: the graph's clock at the last cycle, and the frames given then.
    uint64_t LastTicks = 0;
    uint64_t LastFrames = 0;
};
