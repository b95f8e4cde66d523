// A playback stream in the PipeWire graph fed from the queued wave-out headers inside the graph's process calls.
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

}  // namespace

TPipeWireStream::TPipeWireStream(const std::string& Remote, const std::string& Sink, const std::string& Title,
                                 const TPcmSpec& Spec, const TNotifyTarget& Target)
    : TQueuedStream(Target), Spec(Spec), Connection(Remote)
{
    FOpenResult = Connect(Sink, Title);
}

// Stop order: the stream leaves the graph (no process call after this), then the connection closes and joins its
// loop.
TPipeWireStream::~TPipeWireStream()
{
    TPipeWireConnection::TLock Held(Connection);
    Connection.OnBroken(nullptr);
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
    uint8_t Room[1024];
    spa_pod_builder Builder = SPA_POD_BUILDER_INIT(Room, sizeof Room);
    spa_audio_info_raw Format = *Raw;
    const spa_pod* Params[] = {spa_format_audio_raw_build(&Builder, SPA_PARAM_EnumFormat, &Format)};
    // RT_PROCESS: the graph's data thread calls Process inside its cycle, so the buffer filled is the one it plays.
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

bool TPipeWireStream::InsideNotification() const
{
    return NotifyingThread.load() == std::this_thread::get_id() || Connection.OnLoopThread();
}

MMRESULT TPipeWireStream::Reset()
{
    if (InsideNotification())
        return MMSYSERR_ERROR;  // would hand back the header its caller is inside
    WAVEHDR* HandedBack;
    {
        std::lock_guard Waited(Notifying);  // after a notification in progress
        HandedBack = Headers.TakeAll();
        Fed = false;
    }
    HandBack(HandedBack);
    return MMSYSERR_NOERROR;
}

MMRESULT TPipeWireStream::PrepareClose()
{
    if (InsideNotification())
        return MMSYSERR_ERROR;  // the stream cannot be destroyed from its own threads
    std::lock_guard Waited(Notifying);
    return Headers.Empty() ? MMSYSERR_NOERROR : WAVERR_STILLPLAYING;
}

// On the graph's data thread, inside its cycle: one buffer of what the graph asks for, from the queue, silence for
// what the queue lacks; then each header whose last byte went is handed back.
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

    std::unique_lock Held(Notifying, std::try_to_lock);  // a reset or a loss is being handled: silence meanwhile
    WAVEHDR* Finished = nullptr;
    const size_t Copied = Held.owns_lock() ? CopyQueued(Memory, Bytes, Finished) : 0;
    if (Copied < Bytes)
        std::memset(Memory + Copied, Spec.Bits == 8 ? 0x80 : 0, Bytes - Copied);
    if (Held.owns_lock()) {
        const bool Missed = MissedCycle(Frames);
        if (Fed && (Copied < Bytes || Missed) && !Headers.Lost())
            CountUnderrun();
        Fed = Fed || Copied > 0;
    }
    Data.chunk->offset = 0;
    Data.chunk->stride = static_cast<int32_t>(Spec.FrameBytes);
    Data.chunk->size = static_cast<uint32_t>(Bytes);
    pw_stream_queue_buffer(Stream, Buffer);
    if (Finished) {
        NotifyingThread = std::this_thread::get_id();
        HandBack(Finished);  // may queue again
        NotifyingThread = std::thread::id();
    }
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

// Copies up to Bytes of the queue to Memory; Finished gets the headers whose last byte went, off the queue and
// linked in queue order. Returns the bytes copied.
size_t TPipeWireStream::CopyQueued(char* Memory, size_t Bytes, WAVEHDR*& Finished)
{
    WAVEHDR** FinishedTail = &Finished;
    size_t Copied = 0;
    while (Copied < Bytes) {
        const TUnwritten Front = Headers.Front();
        if (Front.Bytes == 0)
            break;
        const size_t Piece = std::min(Bytes - Copied, Front.Bytes);
        std::memcpy(Memory + Copied, Front.Data, Piece);
        Copied += Piece;
        if (WAVEHDR* Done = Headers.Advance(Piece)) {
            *FinishedTail = Done;
            FinishedTail = &Done->lpNext;
        }
    }
    return Copied;
}

// The stream takes no more: the engine hears it once, never beside a notification of played headers; what is
// queued stays for the reset to hand back.
void TPipeWireStream::ReportLossOnce()
{
    std::lock_guard Waited(Notifying);
    NotifyingThread = std::this_thread::get_id();
    ReportLoss();
    NotifyingThread = std::thread::id();
}

void TPipeWireStream::ProcessDue(void* Self) { static_cast<TPipeWireStream*>(Self)->Process(); }

// Destroyed at the server, its sink gone with it, the server gone: the end of a stream that played is a lost device.
void TPipeWireStream::StateChanged(void* Self, pw_stream_state, pw_stream_state State, const char*)
{
    auto& This = *static_cast<TPipeWireStream*>(Self);
    This.State = State;
    This.Connection.Wake();
    if (HasEnded(State) && This.Playing)
        This.ReportLossOnce();
}
