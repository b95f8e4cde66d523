// A playback stream in the PipeWire graph: the loop thread moves the queued wave-out headers into a wait-free ring,
// the graph's process calls copy from it.
#include "PipeWireStream.h"

#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cstring>

#include "PipeWireFormat.h"

namespace {

std::string MediaNameOf(const std::string& Title, const TPcmSpec& Spec) { return Title + ", " + PcmText(Spec); }

// What a mixer shows for the stream (what plays, that it is a test signal, whose it is) and what it asks of the
// graph: its rate, a quantum of one engine buffer, and the sink it keeps to.
pw_properties* StreamProperties(const std::string& Title, const TPcmSpec& Spec, const std::string& Sink)
{
    const auto QuantumFrames = static_cast<uint64_t>(Spec.Rate) * PipeWireBuffer::Quantum.count() / 1000000;
    pw_properties* Properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Test",
                          PW_KEY_APP_NAME, "Varnel", PW_KEY_APP_ICON_NAME, "org.varnel.Varnel", PW_KEY_NODE_NAME,
                          "varnel", PW_KEY_MEDIA_NAME, MediaNameOf(Title, Spec).c_str(), nullptr);
    pw_properties_setf(Properties, PW_KEY_NODE_RATE, "1/%u", Spec.Rate);
    pw_properties_setf(Properties, PW_KEY_NODE_LATENCY, "%lu/%u", static_cast<unsigned long>(QuantumFrames), Spec.Rate);
    if (!Sink.empty()) {
        // A chosen sink is kept to: should it go, the stream ends rather than play on somewhere else.
        pw_properties_set(Properties, PW_KEY_TARGET_OBJECT, Sink.c_str());
        pw_properties_set(Properties, PW_KEY_NODE_DONT_RECONNECT, "true");
    }
    return Properties;
}

const pw_stream_events& StreamEvents(void (*Process)(void*),
                                     void (*State)(void*, pw_stream_state, pw_stream_state, const char*))
{
    static const pw_stream_events Events = [&] {
        pw_stream_events Listened{};
        Listened.version = PW_VERSION_STREAM_EVENTS;
        Listened.process = Process;
        Listened.state_changed = State;
        return Listened;
    }();
    return Events;
}

bool HasEnded(pw_stream_state State) { return State == PW_STREAM_STATE_ERROR || State == PW_STREAM_STATE_UNCONNECTED; }

size_t RingBytes(const TPcmSpec& Spec)
{
    return static_cast<size_t>(static_cast<uint64_t>(Spec.Rate) * PipeWireBuffer::Ring.count() / 1000000)
           * Spec.FrameBytes;
}

}  // namespace

TPipeWireStream::TPipeWireStream(const std::string& Remote, const std::string& Sink, const std::string& Title,
                                 const TPcmSpec& Spec, const TNotifyTarget& Target)
    : TQueuedStream(Target), Spec(Spec), Connection(Remote), Ring(RingBytes(Spec))
{
    FOpenResult = Connect(Sink, Title);
}

// Stop order: the stream leaves the graph (no process call after this), then the connection closes and joins its
// loop.
TPipeWireStream::~TPipeWireStream()
{
    TPipeWireConnection::TLock Held(Connection);
    Connection.OnBroken(nullptr);
    if (WakeUpSource)
        pw_loop_destroy_source(pw_thread_loop_get_loop(Connection.Loop()), WakeUpSource);
    if (Stream) {
        spa_hook_remove(&Listener);
        pw_stream_destroy(Stream);
    }
}

MMRESULT TPipeWireStream::Connect(const std::string& Sink, const std::string& Title)
{
    const auto Raw = RawFormatOf(Spec);
    if (!Raw)
        return WAVERR_BADFORMAT;
    if (!Connection.Ready())
        return MMSYSERR_ERROR;
    const auto Since = std::chrono::steady_clock::now();
    TPipeWireConnection::TLock Held(Connection);
    Stream = pw_stream_new(Connection.Core(), "Varnel", StreamProperties(Title, Spec, Sink));
    if (!Stream)
        return MMSYSERR_ERROR;
    pw_stream_add_listener(Stream, &Listener,
                           &StreamEvents(&TPipeWireStream::ProcessDue, &TPipeWireStream::StateChanged), this);
    Connection.OnBroken([this] { ReportLossOnce(); });
    if (!WatchWakeUp())
        return MMSYSERR_ERROR;
    uint8_t Room[1024];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Room, sizeof Room);
    spa_audio_info_raw Format = *Raw;
    const spa_pod* Params[] = {spa_format_audio_raw_build(&Builder, SPA_PARAM_EnumFormat, &Format)};
    // RT_PROCESS: the graph's data thread calls Process inside its cycle, so the buffer filled is the one it plays;
    // it only copies from the ring.
    const auto Flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                                    | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(Stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, Flags, Params, 1) < 0)
        return MMSYSERR_ERROR;
    if (!Connection.WaitLocked([this] { return State == PW_STREAM_STATE_STREAMING || HasEnded(State); }, Since)
        || State != PW_STREAM_STATE_STREAMING)
        return MMSYSERR_ERROR;
    Playing = true;
    return MMSYSERR_NOERROR;
}

uint32_t TPipeWireStream::NodeId()
{
    TPipeWireConnection::TLock Held(Connection);
    return Stream ? pw_stream_get_node_id(Stream) : SPA_ID_INVALID;
}

// With the loop locked: the header queue's wake-up, rung by a write into an empty queue and by the data thread,
// calls Feed on the loop thread.
bool TPipeWireStream::WatchWakeUp()
{
    WakeUpSource = pw_loop_add_io(pw_thread_loop_get_loop(Connection.Loop()), Headers.WakeUp().Descriptor(), SPA_IO_IN,
                                  false, &TPipeWireStream::WokenUp, this);
    Headers.SetWaiting(true);  // the first write rings
    return WakeUpSource != nullptr;
}

// The ring and the headers in it go with the queue: the data thread skips what the ring held at its next cycle.
MMRESULT TPipeWireStream::Reset()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // inside a notification: it would hand back the header its caller is inside
    WAVEHDR* HandedBack;
    {
        TPipeWireConnection::TLock Held(Connection);  // after a notification in progress
        Ring.Drop();
        HandBackAt = UINT64_MAX;
        *InRingTail = Headers.TakeAll();
        HandedBack = InRing;
        InRing = nullptr;
        InRingTail = &InRing;
        InRingCount = 0;
        Headers.SetWaiting(true);  // the next write rings
    }
    HandBack(HandedBack);
    return MMSYSERR_NOERROR;
}

MMRESULT TPipeWireStream::PrepareClose()
{
    if (Connection.OnLoopThread())
        return MMSYSERR_ERROR;  // the stream cannot be destroyed from its own threads
    TPipeWireConnection::TLock Held(Connection);
    return Headers.Empty() && !InRing ? MMSYSERR_NOERROR : WAVERR_STILLPLAYING;
}

// On the graph's data thread, inside its cycle: one buffer of what the graph asks for, from the ring, silence for
// what the ring lacks. Neither locks nor calls the engine: once it has read past a header's end it wakes the loop
// thread to hand the header back and fill the ring again.
void TPipeWireStream::Process()
{
    pw_buffer* Buffer = pw_stream_dequeue_buffer(Stream);
    if (!Buffer)
        return;
    spa_data& Data = Buffer->buffer->datas[0];
    if (!Data.data) {
        pw_stream_queue_buffer(Stream, Buffer);
        return;
    }
    uint64_t Frames = Data.maxsize / Spec.FrameBytes;
    if (Buffer->requested)
        Frames = std::min(Frames, Buffer->requested);
    const size_t Bytes = Frames * Spec.FrameBytes;
    auto* Memory = static_cast<char*>(Data.data);

    bool Dropped = false;
    const size_t Copied = Ring.Take(Memory, Bytes, Dropped);
    if (Copied < Bytes)
        std::memset(Memory + Copied, Spec.Bits == 8 ? 0x80 : 0, Bytes - Copied);
    Fed = Fed && !Dropped;  // a reset starts the count anew
    const bool Missed = MissedCycle(Frames);
    if (Fed && (Copied < Bytes || Missed) && !LostFlag.load(std::memory_order_relaxed))
        CountUnderrun();
    Fed = Fed || Copied > 0;
    Data.chunk->offset = 0;
    Data.chunk->stride = static_cast<int32_t>(Spec.FrameBytes);
    Data.chunk->size = static_cast<uint32_t>(Bytes);
    pw_stream_queue_buffer(Stream, Buffer);
    if (Ring.ReadPosition() >= HandBackAt.load(std::memory_order_acquire))
        Headers.WakeUp().Ring();
}

// Whether the graph's clock moved on by more than the stream gave it last cycle: a cycle went by without it (it was
// late), and the sink played silence for it. Only where the graph runs at the stream's rate, which the clock counts.
bool TPipeWireStream::MissedCycle(uint64_t Frames)
{
    pw_time Time{};
    if (pw_stream_get_time_n(Stream, &Time, sizeof Time) < 0 || Time.rate.denom != Spec.Rate) {
        LastTicks = 0;
        return false;
    }
    const bool Missed = LastTicks != 0 && Time.ticks > LastTicks + LastFrames;
    LastTicks = Time.ticks;
    LastFrames = Frames;
    return Missed;
}

// On the loop thread, with its lock: played headers back first (the engine re-renders and queues from inside), then
// the ring filled from what is queued.
void TPipeWireStream::Feed()
{
    Headers.WakeUp().Clear();
    HandBackPlayed();
    const bool Full = !FillRing();
    uint64_t WakeAt = InRingCount > 0 ? InRingEnds[0] : UINT64_MAX;
    if (Full)
        WakeAt = std::min(WakeAt, Ring.ReadPosition() + 1);  // room comes as the data thread reads
    HandBackAt = WakeAt;
}

// The headers in the ring whose last byte the data thread has read, in order.
void TPipeWireStream::HandBackPlayed()
{
    const uint64_t Read = Ring.ReadPosition();
    WAVEHDR* Played = InRing;
    WAVEHDR** PlayedTail = &Played;
    while (InRingCount > 0 && InRingEnds[0] <= Read) {
        PlayedTail = &(*PlayedTail)->lpNext;
        InRingEnds[0] = InRingEnds[1];
        --InRingCount;
    }
    if (PlayedTail == &Played)
        return;
    InRing = *PlayedTail;
    *PlayedTail = nullptr;
    if (!InRing)
        InRingTail = &InRing;
    HandBack(Played);  // may queue again
}

// The ring takes bytes of the two oldest headers not handed back, never of a third: the engine renders again every
// header behind the oldest when one comes back, and a header already in the ring would play as it was. False when
// the ring ran out of room first.
bool TPipeWireStream::FillRing()
{
    while (InRingCount < 2) {
        const TUnwritten Front = Headers.Front();
        if (Front.Bytes == 0)
            return true;
        const size_t Put = Ring.Put(Front.Data, Front.Bytes);
        WAVEHDR* Whole = Put > 0 ? Headers.Advance(Put) : nullptr;
        if (!Whole)
            return false;
        *InRingTail = Whole;
        InRingTail = &Whole->lpNext;
        InRingEnds[InRingCount++] = Ring.WritePosition();
    }
    return true;
}

// The stream takes no more: the engine hears it once, on the loop thread as every notification; what is queued and
// what is in the ring stay for the reset to hand back.
void TPipeWireStream::ReportLossOnce()
{
    LostFlag = true;
    ReportLoss();
}

void TPipeWireStream::ProcessDue(void* Self) { static_cast<TPipeWireStream*>(Self)->Process(); }

void TPipeWireStream::WokenUp(void* Self, int, uint32_t) { static_cast<TPipeWireStream*>(Self)->Feed(); }

// Destroyed at the server, its sink gone with it, the server gone: the end of a stream that played is a lost device.
void TPipeWireStream::StateChanged(void* Self, pw_stream_state, pw_stream_state State, const char*)
{
    auto& This = *static_cast<TPipeWireStream*>(Self);
    This.State = State;
    This.Connection.Wake();
    if (HasEnded(State) && This.Playing)
        This.ReportLossOnce();
}
