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

#include "HeaderQueue.h"
#include "PipeWireConnection.h"

// How much the stream asks the graph to hold: the quantum (node.latency) of one shortest engine buffer, 50 ms.
// The graph takes one quantum of the stream a cycle, from inside its cycle: what a header handed back leaves
// unheard is at most that quantum, and the sink's own lead comes on top.
namespace PipeWireBuffer {
constexpr std::chrono::microseconds Quantum{50000};
}  // namespace PipeWireBuffer

// One open device: a connection of its own and one playback stream on it, fed from the header queue. Played
// headers are handed back on the graph's data thread of this connection, inside its process call; a loss on the
// connection's loop thread; a reset's on the thread that resets.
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
    void Process();
    bool MissedCycle(uint64_t Frames);
    size_t CopyQueued(char* Memory, size_t Bytes, WAVEHDR*& Finished);
    void ReportLossOnce();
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

    // Under the loop's lock.
    pw_stream_state State = PW_STREAM_STATE_UNCONNECTED;
    bool Playing = false;  // the stream started: its end from now on is a loss

    // Under Notifying: audio went to the graph since the open or the last reset, so a dry cycle is an underrun; the
    // graph's clock at the last cycle, and the frames given then.
    bool Fed = false;
    uint64_t LastTicks = 0;
    uint64_t LastFrames = 0;
};
